# The environment variables the sources read, each documented.
if(TARGET kovcapture AND TARGET kovdialog)
  set(kov_tools $<TARGET_FILE:kovcapture> $<TARGET_FILE:kovdialog>)
  if(TARGET kovviewer)
    list(APPEND kov_tools $<TARGET_FILE:kovviewer>)
  endif()
  add_test(NAME EnvironmentVariablesDocumented
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} "-DTOOLS=${kov_tools}"
      -P ${CMAKE_SOURCE_DIR}/tests/package/EnvironmentCoverage.cmake)
endif()
