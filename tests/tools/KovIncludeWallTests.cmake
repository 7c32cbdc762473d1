# The walls between front ends and layers, checked on the sources: kovviewer includes nothing
# of kovcapture's (nor the other way round), and the layers include nothing of any tool's.
set(kov_tool_folders tools/kovcapture tools/kovviewer tools/kovdialog tools/common)
foreach(pair "tools/kovviewer|tools/kovcapture" "tools/kovcapture|tools/kovviewer"
             "scene|${kov_tool_folders}" "poster|${kov_tool_folders}")
  string(REPLACE "|" ";" parts "${pair}")
  list(POP_FRONT parts from)
  string(REPLACE "/" "_" name "${from}")
  add_test(NAME include_wall.${name}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DFROM=${from} "-DFOREIGN=${parts}"
            -P ${CMAKE_SOURCE_DIR}/tests/support/ForeignIncludes.cmake)
endforeach()
