# Install and export: the libraries with their versions, the public headers in one folder, a
# CMake package (find_package(KOVVisTiling), namespaced targets) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KOV_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/KOVVisTiling)
set(KOV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KOVVisTiling)
set(KOV_INSTALL_RESOURCEDIR ${CMAKE_INSTALL_DATADIR}/KOVVisTiling)
# Installed libraries find each other (and the OpenGL backend the platform loads) beside
# themselves; installed tools find them one folder up.
file(RELATIVE_PATH KOV_BIN_TO_LIB ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(CMAKE_INSTALL_RPATH "$ORIGIN" "$ORIGIN/${KOV_BIN_TO_LIB}")

# kov_platform_library(target export-name): versions a shared library of the product or its
# platform and installs it into the exported set, as KOVVisTiling::<export-name>.
function(kov_platform_library target export_name)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME ${export_name})
  install(TARGETS ${target} EXPORT KOVVisTilingTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()

# What a host needs to embed the capture: the viewer and the dialogs, and the platform interfaces
# they take, included as <KOVVisTiling/NAME.h>. Everything they include is here too (the example host, built against the installed
# tree in CI, proves it); internals stay out.
set(KOV_PUBLIC_HEADERS
  module/KOVVisTilingExport.h module/KOVVisTilingMarker.h
  capture/KOVMMediaCaptureViewer.h
  dialogs/KOVMMediaCaptureSizeDialog.h dialogs/KOVMMediaCaptureSizeSelectionDialog.h
  dialogs/KOVMMediaCaptureSizeTabAreaSelectionDialog.h dialogs/KOVMMediaCaptureSizeModel.h
  platform/vis/KOVPlatformExport.h platform/vis/KOVBaseUnknown.h platform/vis/KOVRef.h
  platform/vis/KOVString.h platform/vis/KOVMath.h platform/vis/KOVRawCollPV.h
  platform/vis/KOVPixelImage.h
  platform/vis/KOVViewer.h platform/vis/KOVViewpoint.h platform/vis/KOV3DViewpoint.h
  platform/vis/KOV2DViewpoint.h platform/vis/KOVScene.h platform/vis/KOVSupport.h
  platform/vis/KOVVisInfiniteEnvPrintOverload.h platform/vis/KOVVisBackend.h
  platform/dlg/KOVDialog.h platform/dlg/KOVCommand.h platform/dlg/KOVNotification.h
  platform/dlg/KOVDlgDialog.h platform/dlg/KOVDlgWindow.h platform/dlg/KOVDlgAttachment.h
  platform/dlg/KOVDlgTabLine.h
  platform/settings/KOVSettingRepository.h platform/settings/KOVSettingValue.h)

function(kov_install_package)
  list(TRANSFORM KOV_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE headers)
  install(FILES ${headers} DESTINATION ${KOV_INSTALL_INCLUDEDIR} COMPONENT development)

  install(EXPORT KOVVisTilingTargets NAMESPACE KOVVisTiling:: DESTINATION ${KOV_INSTALL_CMAKEDIR}
    COMPONENT development)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KOVVisTilingConfig.cmake.in
    ${PROJECT_BINARY_DIR}/KOVVisTilingConfig.cmake INSTALL_DESTINATION ${KOV_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/KOVVisTilingConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/KOVVisTilingConfig.cmake ${PROJECT_BINARY_DIR}/KOVVisTilingConfigVersion.cmake
    DESTINATION ${KOV_INSTALL_CMAKEDIR} COMPONENT development)

  # Relative to the file itself, so the installed tree can be moved.
  file(RELATIVE_PATH KOV_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" KOV_PC_TO_PREFIX "${KOV_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/KOVVisTiling.pc.in ${PROJECT_BINARY_DIR}/KOVVisTiling.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/KOVVisTiling.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/KOVVisTiling
    COMPONENT runtime OPTIONAL)
endfunction()
