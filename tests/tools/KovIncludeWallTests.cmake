# The walls between front ends and layers, checked on the sources: kovviewer includes nothing
# of kovcapture's (nor the other way round), the layers include nothing of any tool's, and the
# Python module nothing of a tool's own folder (what it shares with them is a layer of its own).
set(kov_own_tool_folders tools/kovcapture tools/kovviewer tools/kovdialog)
set(kov_tool_folders ${kov_own_tool_folders} tools/common tools/captureargs tools/dialogsession)
foreach(pair "tools/kovviewer|tools/kovcapture" "tools/kovcapture|tools/kovviewer"
             "scene|${kov_tool_folders}" "poster|${kov_tool_folders}" "python|${kov_own_tool_folders}")
  string(REPLACE "|" ";" parts "${pair}")
  list(POP_FRONT parts from)
  string(REPLACE "/" "_" name "${from}")
  add_test(NAME include_wall.${name}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DFROM=${from} "-DFOREIGN=${parts}"
            -P ${CMAKE_SOURCE_DIR}/tests/support/ForeignIncludes.cmake)
endforeach()
