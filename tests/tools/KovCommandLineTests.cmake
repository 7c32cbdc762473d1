# The command-line parser both tools share, their option table (parsing, --help, manual page,
# completion scripts) and the figure sizes --size and --dpi take.
kov_add_test(command_line_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KOVCommandLineTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/KOVOptionTableTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/KOVFigureSizeTest.cpp
  LIBS kov_tool_common)
# What each tool's --help, manual page and completion scripts hold, from the tools as built.
if(TARGET kovcapture)
  kov_add_test(tool_documents_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KOVToolDocumentsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/KOVCaptureProcess.cpp
    LIBS util)
  target_compile_definitions(tool_documents_test PRIVATE KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>")
  add_dependencies(tool_documents_test kovcapture)
  if(TARGET kovviewer)
    target_compile_definitions(tool_documents_test PRIVATE KOVVIEWER_PATH="$<TARGET_FILE:kovviewer>")
    add_dependencies(tool_documents_test kovviewer)
  endif()
endif()
