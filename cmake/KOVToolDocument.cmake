# Runs TOOL with ARGS and keeps its standard output in OUTPUT: the manual page and
# the completion scripts the tools make from their option declarations.
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${TOOL}" ${ARGS} OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${TOOL} ${ARGS} failed: ${result}")
endif()
