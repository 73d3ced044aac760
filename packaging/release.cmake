# The release as packaging/changelog states it (Debian's format, newest entry first): its
# version must be the project's; its date heads the manual page, and its signer is the
# package's maintainer.
#   GM_RELEASE_DATE        YYYY-MM-DD of the newest entry
#   GM_RELEASE_MAINTAINER  "Name <address>" of the newest entry
set(GM_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GM_CHANGELOG})
file(STRINGS ${GM_CHANGELOG} gm_changelog_head LIMIT_COUNT 1)
if(NOT gm_changelog_head MATCHES "^geomatch \\(([^)]+)\\) ")
  message(FATAL_ERROR "${GM_CHANGELOG}: the first line is not \"geomatch (VERSION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${GM_CHANGELOG}: the newest entry is version ${CMAKE_MATCH_1}, "
                      "the project is ${PROJECT_VERSION}: add an entry for this version")
endif()
file(STRINGS ${GM_CHANGELOG} gm_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
set(gm_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT gm_changelog_trailer MATCHES
   "^ -- (.+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${GM_CHANGELOG}: the newest entry has no trailer line "
                      "\" -- Name <address>  Day, DD Mon YYYY HH:MM:SS +ZZZZ\"")
endif()
set(GM_RELEASE_MAINTAINER "${CMAKE_MATCH_1}")
set(gm_day "${CMAKE_MATCH_2}")
set(gm_year "${CMAKE_MATCH_4}")
list(FIND gm_months ${CMAKE_MATCH_3} gm_month)
if(gm_month LESS 0)
  message(FATAL_ERROR "${GM_CHANGELOG}: \"${CMAKE_MATCH_3}\" is no month of the trailer line")
endif()
math(EXPR gm_month "${gm_month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" gm_month "${gm_month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" gm_day "${gm_day}")
set(GM_RELEASE_DATE "${gm_year}-${gm_month}-${gm_day}")
