# Fails when a production source is compiled more than once in this build: every source belongs
# to one library (an object library where the product and others share it) and is never listed
# again into a test, a fuzzer or a tool. Fails too when one is never compiled: the source lists
# are explicit, so a file nobody named is not built. Reads the build's compile commands:
#   cmake -D COMMANDS=<build>/compile_commands.json -D SOURCE_DIR=<source>
#         [-D UNBUILT=<folders this configuration leaves out>] -P CompileOnce.cmake
#
# Production code is every source below SOURCE_DIR outside tests/, fuzz/, bench/ and examples/
# (those are compiled into their own programs only).
cmake_minimum_required(VERSION 3.20)

file(STRINGS "${COMMANDS}" files REGEX "^[ \t]*\"file\"[ \t]*:")
set(seen "")
set(twice "")
foreach(line IN LISTS files)
  string(REGEX REPLACE "^[ \t]*\"file\"[ \t]*:[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
  file(RELATIVE_PATH path "${SOURCE_DIR}" "${path}")
  if(path MATCHES "^(tests|fuzz|bench|examples)/" OR path MATCHES "^\\.\\./")
    continue()
  endif()
  if(path IN_LIST seen)
    if(NOT path IN_LIST twice)
      list(APPEND twice "${path}")
    endif()
  else()
    list(APPEND seen "${path}")
  endif()
endforeach()

list(LENGTH seen count)
if(count EQUAL 0)
  message(FATAL_ERROR "no production source found in ${COMMANDS}")
endif()
if(twice)
  list(JOIN twice "\n  " text)
  message(FATAL_ERROR "compiled more than once (put each in one library and link that):\n  ${text}")
endif()

set(never "")
foreach(folder module capture dialogs platform scene poster tools python)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(path IN LISTS sources)
    set(left_out FALSE)
    foreach(unbuilt IN LISTS UNBUILT)
      string(FIND "${path}" "${unbuilt}/" at)
      if(at EQUAL 0)
        set(left_out TRUE)
      endif()
    endforeach()
    if(NOT left_out AND NOT path IN_LIST seen)
      list(APPEND never "${path}")
    endif()
  endforeach()
endforeach()
if(never)
  list(JOIN never "\n  " text)
  message(FATAL_ERROR "never compiled (name each in its folder's CMakeLists.txt):\n  ${text}")
endif()
message(STATUS "${count} production sources, each compiled once, none left out")
