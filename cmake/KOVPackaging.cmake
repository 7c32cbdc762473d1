# Debian packages of the tree, made by CPack (cpack -G DEB in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_RPATH=, as scripts/check-debs.sh does):
#   libkovvistiling1       runtime: the libraries, the OpenGL backend, the dialogs' texts
#   libkovvistiling-dev    development: headers, CMake package, pkg-config files, link names
#   kovvistiling-tools     tools: kovcapture, kovdialog, kovviewer (and its private Qt library),
#                          their manual pages and completion scripts
#   python3-kovvistiling   python: the Python module, when it is built
# Their dependencies on system libraries come from dpkg-shlibdeps, on each other from the
# components'.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovvistiling)
set(CPACK_PACKAGE_VENDOR "KOVVisTiling developers")
set(CPACK_PACKAGE_CONTACT "KOVVisTiling developers <kovvistiling@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# No package-wide summary: CPack would put it before each package's own first line.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools' own libraries are found in the build tree; what they take from each other comes
# from the component dependencies below, not from the system's package database.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# The runtime package's shlibs file and ldconfig trigger are ours (below). CPack still adds
# maintainer scripts that call ldconfig (lintian's maintscript-calls-ldconfig warning).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_COMPONENTS_ALL runtime development tools)
if(TARGET kovvistiling_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkovvistiling1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "viewer pictures at any size by tiled offscreen rendering
KOVVisTiling captures the picture of a 3D/2D viewer at any size, far beyond
the window and the largest offscreen buffer, by rendering tiles with moved
cameras and composing them exactly, and offers three capture size dialogs.

This package holds the libraries, their OpenGL backend (EGL; Mesa's
software rasteriser needs no GPU) and the dialogs' English texts.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkovvistiling-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "viewer pictures at any size by tiled offscreen rendering (development)
KOVVisTiling captures the picture of a 3D/2D viewer at any size by tiled
offscreen rendering, and offers three capture size dialogs.

This package holds the headers, the CMake package (find_package(KOVVisTiling)
with a component for each library) and a pkg-config file for each library.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kovvistiling-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "viewer pictures at any size by tiled offscreen rendering (tools)
kovcapture captures a model (STL, OBJ, glTF, STEP, ...) at any size into PNG,
TIFF (BigTIFF), BMP, JPEG or WebP, streamed so that posters larger than memory
can be made; kovviewer shows it in a window and captures it through the
capture size dialogs; kovdialog replays a dialog session headless.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kovvistiling)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
# The module is built for one Python (its extension suffix names the version) and hands out
# NumPy arrays.
if(TARGET kovvistiling_python)
  math(EXPR _kov_next_python_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${_kov_next_python_minor}), python3-numpy")
endif()
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "viewer pictures at any size by tiled offscreen rendering (Python)
The kovvistiling module opens a model, sets its view and captures it at any
size to a file or a NumPy array.")

set(kov_shlibs "")
foreach(target KOVCorePlatform KOVVisPlatform KOVVisGLPlatform KOVDlgPlatform KOVSettingsPlatform KOVVisTiling
    KOVVisTilingScene KOVVisTilingPoster)
  string(APPEND kov_shlibs "lib${target} ${PROJECT_VERSION_MAJOR} libkovvistiling1 (>= ${PROJECT_VERSION})\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs "${kov_shlibs}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/debian/shlibs ${PROJECT_BINARY_DIR}/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each package carries the licence as Debian wants it, and a changelog in Debian's form that
# points at the project's.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc} RENAME copyright COMPONENT ${component})
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc} COMPONENT ${component})
endforeach()
string(TIMESTAMP kov_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC) # SOURCE_DATE_EPOCH when set
file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog "kovvistiling (${PROJECT_VERSION}) unstable; urgency=medium

  * Version ${PROJECT_VERSION}; what changed is in the project's CHANGELOG.md.

 -- ${CPACK_PACKAGE_CONTACT}  ${kov_changelog_date}
")
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9 -n -k -f ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(kov_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)

include(CPack)
