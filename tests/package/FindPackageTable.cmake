# find_package(KOVVisTiling COMPONENTS ...) as hosts ask it, against the build installed into a
# scratch prefix: every component the package exports is found, alone or with others; a missing
# one, required, is refused with its name; optional, it is only said to be missing.
#   cmake -DBUILD=<build dir> -DSOURCE=<tests/package> -DWORK=<scratch dir> -P FindPackageTable.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${WORK}/prefix"
  OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed")
endif()

set(failures 0)
# kov_case(name expect-ok required optional expected-text...)
function(kov_case name ok required optional)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}/probe" -B "${WORK}/${name}"
    "-DCMAKE_PREFIX_PATH=${WORK}/prefix" "-DKOV_COMPONENTS=${required}" "-DKOV_OPTIONAL=${optional}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  set(good TRUE)
  if((ok AND NOT result EQUAL 0) OR (NOT ok AND result EQUAL 0))
    set(good FALSE)
  endif()
  foreach(expected IN LISTS ARGN)
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      set(good FALSE)
    endif()
  endforeach()
  if(good)
    message(STATUS "ok: ${name}")
  else()
    message(STATUS "FAIL: ${name} (exit ${result}; expected ${ARGN}):\n${text}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

set(all KOVVisTiling CorePlatform VisPlatform VisGLPlatform DlgPlatform SettingsPlatform Scene Poster)
foreach(component IN LISTS all)
  kov_case(${component} TRUE "${component}" "" "component ${component}: TRUE")
endforeach()
kov_case(all_at_once TRUE "${all}" "" "component Poster: TRUE" "component CorePlatform: TRUE")
kov_case(missing_required FALSE "VisPlatform;Nonesuch" ""
  "KOVVisTiling has no component Nonesuch; its components are")
# The Qt dialog backend is kovviewer's private library, no component of the package.
kov_case(private_qt_backend FALSE "DlgQt" "" "no component DlgQt")
kov_case(missing_optional TRUE "Poster" "Nonesuch" "component Poster: TRUE" "component Nonesuch: FALSE")

file(REMOVE_RECURSE "${WORK}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} find_package cases failed")
endif()
