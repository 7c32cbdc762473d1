# Fails when a library's own sources could include a header of a layer it does not stand on.
# Reads the include directories the build gives the target (written by tests/build/CMakeLists.txt)
# and checks them against IncludeWallTable.cmake; then compiles the table's probes, a file that
# includes one header, through those directories alone.
#   cmake -D TARGET=KOVDlgPlatform -D DIRS=<file> -D SOURCE_DIR=<source> -D BINARY_DIR=<build>
#         -D CXX=<compiler> -D WORK=<scratch folder> [-D BREAK=<folder below the source>]
#         -P IncludeWalls.cmake
# BREAK adds a folder to the target's directories, as a wrong link or include line would: the
# check's own test shows it fails then.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/IncludeWallTable.cmake)

set(allowed "")
foreach(row IN LISTS KOV_WALL_TARGETS)
  string(REGEX MATCH "^([^:]+):(.*)$" row "${row}")
  if(CMAKE_MATCH_1 STREQUAL TARGET)
    string(REPLACE " " ";" layers "${CMAKE_MATCH_2}")
    foreach(layer IN LISTS layers)
      if(DEFINED KOV_WALL_FOLDER_${layer})
        list(APPEND allowed ${KOV_WALL_FOLDER_${layer}})
      else()
        list(APPEND allowed ${layer}) # a private folder, named as it is
      endif()
    endforeach()
  endif()
endforeach()
if(NOT allowed)
  message(FATAL_ERROR "${TARGET} is not in IncludeWallTable.cmake")
endif()

file(STRINGS "${DIRS}" dirs)
if(BREAK)
  list(APPEND dirs ${SOURCE_DIR}/${BREAK})
endif()
set(failures "")
set(own "")
foreach(dir IN LISTS dirs)
  # What the build makes (the version header, Qt's generated files) and what is outside the tree
  # (the system's, Qt's, OCCT's) is no layer's.
  string(FIND "${dir}/" "${BINARY_DIR}/" in_build)
  string(FIND "${dir}/" "${SOURCE_DIR}/" in_source)
  if(in_build EQUAL 0 OR NOT in_source EQUAL 0)
    continue()
  endif()
  file(RELATIVE_PATH folder "${SOURCE_DIR}" "${dir}")
  if(folder IN_LIST allowed)
    list(APPEND own ${folder})
  else()
    list(APPEND failures "${TARGET} sees ${folder}, which is none of its layers' public folders")
  endif()
endforeach()
if(NOT own)
  list(APPEND failures "${TARGET} sees none of its layers' folders: the directories file is wrong")
endif()

# The probes: through those directories alone, from a folder of their own.
set(flags "")
foreach(dir IN LISTS dirs)
  list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")
set(probes 0)
foreach(row IN LISTS KOV_WALL_PROBES)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 target)
  list(GET row 1 header)
  list(GET row 2 found)
  if(NOT target STREQUAL TARGET)
    continue()
  endif()
  math(EXPR probes "${probes} + 1")
  set(probe "${WORK}/${header}.cpp")
  file(WRITE "${probe}" "#include \"${header}\"\n")
  execute_process(COMMAND "${CXX}" -std=c++17 -fPIC -fsyntax-only ${flags} "${probe}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(found AND NOT status EQUAL 0)
    list(APPEND failures "${TARGET} cannot compile ${header}, a header of a layer it stands on:\n${out}")
  elseif(NOT found AND NOT out MATCHES "${header}: No such file|'${header}' file not found")
    # Compiled, or failed further in: either way the header itself was found.
    list(APPEND failures "${TARGET} finds ${header}, a header of a layer it must not see")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH own count)
message(STATUS "${TARGET} sees ${count} folders of the tree, all of its layers; ${probes} probes as expected")
