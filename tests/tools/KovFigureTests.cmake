# How a picture is described: --camera and --orbit as text and as camera moves, then through
# kovcapture; --size and --dpi as a figure is, against their pixel forms and the file's tags.
if(TARGET KOVVisTilingScene)
  kov_add_test(view_camera_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVViewCameraTest.cpp LIBS KOVVisTilingScene)
endif()
if(TARGET kovcapture)
  find_package(TIFF REQUIRED)
  kov_add_test(kovcapture_camera_test LABELS gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureCameraTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureFigureTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureProcess.cpp
    LIBS util TIFF::TIFF kov_test_image_files)
  target_compile_definitions(kovcapture_camera_test PRIVATE KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>")
  add_dependencies(kovcapture_camera_test kovcapture)
endif()
