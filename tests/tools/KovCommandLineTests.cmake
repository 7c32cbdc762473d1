# The command-line parser both tools share.
kov_add_test(command_line_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KOVCommandLineTest.cpp LIBS kov_tool_common)
