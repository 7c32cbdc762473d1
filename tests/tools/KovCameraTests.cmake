# --camera and --orbit as text and as camera moves.
if(TARGET kov_capture_scene)
  kov_add_test(view_camera_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVViewCameraTest.cpp LIBS kov_capture_scene)
endif()
