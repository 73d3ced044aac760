# The layers of the program: each a static library that links only the layers beneath it, and
# its link check, which makes a call upwards fail the build.

# gm_layer(NAME LOWER...): the library NAME over the layers LOWER, and its link check: all of
# NAME's code linked with the layers beneath it and nothing else, built, never run.
function(gm_layer name)
  add_library(${name} STATIC)
  target_link_libraries(${name} PUBLIC ${ARGN})
  set_property(GLOBAL APPEND PROPERTY GM_LAYERS ${name})
  if(NOT EMSCRIPTEN)
    add_executable(${name}_link_check ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_check.cpp)
    target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  endif()
endfunction()

# gm_after_link_checks(TARGET): TARGET is not built while a layer calls upwards.
function(gm_after_link_checks target)
  if(EMSCRIPTEN)
    return()
  endif()
  get_property(layers GLOBAL PROPERTY GM_LAYERS)
  list(TRANSFORM layers APPEND _link_check)
  add_dependencies(${target} ${layers})
endfunction()
