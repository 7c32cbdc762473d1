# Install and export: the libraries with their versions, the public headers in one folder, a
# CMake package (find_package(KOVVisTiling), namespaced targets) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KOV_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/KOVVisTiling)
set(KOV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KOVVisTiling)
set(KOV_INSTALL_RESOURCEDIR ${CMAKE_INSTALL_DATADIR}/KOVVisTiling)
# Libraries only the tools use, not for hosts.
set(KOV_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/KOVVisTiling)
# Installed libraries find each other (and the OpenGL backend the platform loads) beside
# themselves; installed tools find them one folder up. A run path given on the command line
# (-DCMAKE_INSTALL_RPATH=..., empty for none, as distributions want) is taken as it is.
file(RELATIVE_PATH KOV_BIN_TO_LIB ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
if(NOT DEFINED CMAKE_INSTALL_RPATH)
  set(CMAKE_INSTALL_RPATH "$ORIGIN" "$ORIGIN/${KOV_BIN_TO_LIB}")
endif()

# kov_platform_library(target export-name [REQUIRES pc-names...] [DESCRIPTION text]): versions a
# library of the product or its platform and installs it into the exported set, as
# KOVVisTiling::<export-name> (a component of the CMake package), with a pkg-config file of its
# own named after the library, requiring the .pc files of the libraries it stands on.
function(kov_platform_library target export_name)
  cmake_parse_arguments(L "" "DESCRIPTION" "REQUIRES" ${ARGN})
  # No <target>_EXPORTS define: the export macros do not use it, and without it a static tree
  # compiles the very objects of a shared one (which the compiler cache then shares).
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME ${export_name}
    DEFINE_SYMBOL "")
  install(TARGETS ${target} EXPORT KOVVisTilingTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  set_property(GLOBAL APPEND PROPERTY KOV_EXPORTED_COMPONENTS ${export_name})
  if(BUILD_SHARED_LIBS)
    kov_install_pkgconfig(${target} "${L_DESCRIPTION}" "${L_REQUIRES}")
  endif()
endfunction()

# The .pc file of a library, written at install time so that it holds the prefix the tree is
# installed to (cmake --install --prefix, or a package's /usr) as absolute paths: pkg-config
# then leaves out the system's own include and library folders.
function(kov_install_pkgconfig target description requires)
  string(REPLACE ";" " " requires "${requires}")
  set(libs_private "")
  if(target STREQUAL "KOVCorePlatform")
    set(libs_private "-lpthread -ldl")
  endif()
  set(template ${PROJECT_BINARY_DIR}/pkgconfig/${target}.pc.in)
  file(WRITE ${template} "prefix=@KOV_PC_PREFIX@
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: ${target}
Description: ${description}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Libs: -L\${libdir} -l${target}
Libs.private: ${libs_private}
Cflags: -I\${includedir}
")
  install(CODE "set(KOV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${template}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${target}.pc\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${target}.pc\")"
    COMPONENT development)
endfunction()

# What a host needs to embed the capture: the viewer and the dialogs, the platform interfaces
# they take, and the scene and poster layers above them, included as <KOVVisTiling/NAME.h>. The headers they include come along, found by
# following their #include "..." lines, so a new header of the public ones cannot be forgotten;
# internals stay out. The example host, built against the installed tree in CI, proves it.
set(KOV_PUBLIC_HEADER_ROOTS
  module/include/KOVVisTilingMarker.h
  capture/include/KOVMMediaCaptureViewer.h
  dialogs/include/KOVMMediaCaptureSizeDialog.h dialogs/include/KOVMMediaCaptureSizeSelectionDialog.h
  dialogs/include/KOVMMediaCaptureSizeTabAreaSelectionDialog.h
  platform/core/include/KOVRef.h platform/core/include/KOVPixelImage.h
  platform/vis/include/KOVViewer.h platform/vis/include/KOVPixelScale.h
  platform/vis/include/KOV3DViewpoint.h platform/vis/include/KOV2DViewpoint.h platform/vis/include/KOVScene.h
  platform/vis/include/KOVSupport.h platform/vis/include/KOVVisInfiniteEnvPrintOverload.h
  platform/vis/include/KOVVisBackend.h
  platform/dlg/include/KOVDialog.h platform/settings/include/KOVSettingRepository.h
  scene/include/KOVCaptureOptions.h scene/include/KOVCaptureScene.h scene/include/KOVCaptureLayout.h
  scene/include/KOVViewFraming.h scene/include/KOVWindowFit.h scene/include/KOVModelLoader.h
  scene/include/KOVDemoPart.h scene/include/KOVFeatureEdges.h scene/include/KOVMeshBuilder.h
  scene/include/KOVFileExtension.h scene/include/KOVStripPool.h scene/include/KOVJobProgress.h
  scene/include/KOVSceneViewer.h
  poster/include/KOVCaptureGrab.h poster/include/KOVPosterCapture.h poster/include/KOVCapturePicture.h
  poster/include/KOVReferenceRender.h poster/include/KOVCaptureOutput.h poster/include/KOVTileAssembly.h
  poster/include/KOVOutputFormat.h poster/include/KOVTileDirectory.h poster/include/KOVTileCount.h
  poster/include/KOVPngFile.h poster/include/KOVTiffWriter.h poster/include/KOVStripSink.h
  poster/include/KOVPosterJob.h)
# Every layer's public folder: an installed header includes only headers of these.
set(KOV_PUBLIC_HEADER_FOLDERS module/include capture/include dialogs/include platform/core/include
  platform/vis/include platform/dlg/include platform/settings/include scene/include poster/include)

# The roots and every header of the folders above they include, directly or not.
function(kov_public_header_closure out)
  set(pending ${KOV_PUBLIC_HEADER_ROOTS})
  set(found)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    list(APPEND found ${header})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
      get_filename_component(name ${name} NAME)
      set(home "")
      foreach(folder IN LISTS KOV_PUBLIC_HEADER_FOLDERS)
        if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/${name})
          set(home ${folder})
          break()
        endif()
      endforeach()
      if(home)
        list(APPEND pending ${home}/${name})
      elseif(NOT name STREQUAL "KOVVisTilingVersion.h")
        # The installed tree would name a header it does not hold.
        message(FATAL_ERROR "${header} includes ${name}, which is in no layer's include/ folder")
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(kov_install_package)
  kov_public_header_closure(headers)
  list(TRANSFORM headers PREPEND ${PROJECT_SOURCE_DIR}/)
  install(FILES ${headers} DESTINATION ${KOV_INSTALL_INCLUDEDIR} COMPONENT development)
  # The same set under <build>/include/KOVVisTiling, for the example hosts built in this tree.
  set(KOV_BUILD_PUBLIC_INCLUDEDIR ${PROJECT_BINARY_DIR}/include PARENT_SCOPE)
  file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/include/KOVVisTiling)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/include/KOVVisTiling)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${PROJECT_BINARY_DIR}/include/KOVVisTiling/${name} SYMBOLIC)
  endforeach()
  file(CREATE_LINK ${PROJECT_BINARY_DIR}/module/KOVVisTilingVersion.h
    ${PROJECT_BINARY_DIR}/include/KOVVisTiling/KOVVisTilingVersion.h SYMBOLIC)

  # Static libraries would hand their hosts every library below them (assimp, libtiff, EGL,
  # Open CASCADE, ...) to find: a static build installs its libraries and headers, but no CMake
  # package or pkg-config files that would promise more than they hold.
  if(NOT BUILD_SHARED_LIBS)
    return()
  endif()
  install(EXPORT KOVVisTilingTargets NAMESPACE KOVVisTiling:: DESTINATION ${KOV_INSTALL_CMAKEDIR}
    COMPONENT development)
  get_property(KOV_EXPORTED_COMPONENTS GLOBAL PROPERTY KOV_EXPORTED_COMPONENTS)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KOVVisTilingConfig.cmake.in
    ${PROJECT_BINARY_DIR}/KOVVisTilingConfig.cmake INSTALL_DESTINATION ${KOV_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/KOVVisTilingConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/KOVVisTilingConfig.cmake ${PROJECT_BINARY_DIR}/KOVVisTilingConfigVersion.cmake
    DESTINATION ${KOV_INSTALL_CMAKEDIR} COMPONENT development)

endfunction()
