# --camera and --orbit as text and as camera moves, then through kovcapture.
if(TARGET KOVVisTilingScene)
  kov_add_test(view_camera_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVViewCameraTest.cpp LIBS KOVVisTilingScene)
endif()
if(TARGET kovcapture)
  kov_add_test(kovcapture_camera_test LABELS gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureCameraTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureProcess.cpp
    LIBS util)
  target_compile_definitions(kovcapture_camera_test PRIVATE KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>")
  add_dependencies(kovcapture_camera_test kovcapture)
endif()
