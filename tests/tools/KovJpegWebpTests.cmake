# kovcapture's JPEG and WebP files, decoded by their own libraries.
if(TARGET kovcapture)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KOV_TEST_TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
  pkg_check_modules(KOV_TEST_WEBP REQUIRED IMPORTED_TARGET libwebp)
  kov_add_test(kovcapture_lossy_test LABELS gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVJpegWebpTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureProcess.cpp
    LIBS util kov_test_image_files PkgConfig::KOV_TEST_TURBOJPEG PkgConfig::KOV_TEST_WEBP)
  target_compile_definitions(kovcapture_lossy_test PRIVATE KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>")
  add_dependencies(kovcapture_lossy_test kovcapture)
endif()
