# Build tools that generate sources run on the build machine. A cross build (the web page)
# takes them ready-made from GM_HOST_TOOLS, a folder of natively built tools.
set(GM_HOST_TOOLS "" CACHE PATH "Folder of the natively built generators (for cross builds)")

# gm_build_tool(NAME SOURCES file... [LIBRARIES lib...]): the generator NAME.
function(gm_build_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 tool "" "" "SOURCES;LIBRARIES")
  if(GM_HOST_TOOLS)
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${GM_HOST_TOOLS}/${name})
    return()
  endif()
  add_executable(${name} ${tool_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${tool_LIBRARIES})
endfunction()
