# A manual page made from a tool's --help, for a tool whose options are not declared in an
# option table (kovdialog): the usage lines become the synopsis, the text the description as it
# is laid out, and a paragraph headed "Environment:" its own section.
#   cmake -DTOOL=<program> -DNAME=kovdialog -DSUMMARY=<one line> -DVERSION=1.0.0 -DOUTPUT=<file.1>
#         -P KOVHelpManPage.cmake
execute_process(COMMAND "${TOOL}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed: ${result}")
endif()
# roff: backslashes doubled, a line starting with '.' or "'" kept as text.
string(REPLACE "\\" "\\\\" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "\n${help}")
string(REGEX REPLACE "^\n" "" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
# Semicolons would split CMake's list of lines: they are put back at the end.
string(REPLACE ";" "@KOV_SEMICOLON@" help "${help}")
string(REGEX MATCHALL "[^\n]*\n" lines "${help}")

string(TOUPPER "${NAME}" upper)
set(page ".TH ${upper} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n.SH NAME\n${NAME} \\- ${SUMMARY}\n")
set(part usage)
foreach(line IN LISTS lines)
  if(part STREQUAL "usage")
    if(line MATCHES "^Usage: (.*)")
      string(APPEND page ".SH SYNOPSIS\n.nf\n${CMAKE_MATCH_1}")
      continue()
    elseif(line MATCHES "^       (.*)")
      string(APPEND page "${CMAKE_MATCH_1}")
      continue()
    endif()
    string(APPEND page ".fi\n.SH DESCRIPTION\n.nf\n")
    set(part description)
  endif()
  if(line STREQUAL "Environment:\n")
    string(APPEND page ".fi\n.SH ENVIRONMENT\n.nf\n")
    continue()
  endif()
  string(APPEND page "${line}")
endforeach()
string(APPEND page ".fi\n")
string(REPLACE "@KOV_SEMICOLON@" ";" page "${page}")
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${OUTPUT}" "${page}")
