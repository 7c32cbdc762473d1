# kovcapture --batch: the lines of a batch file, then the pictures against runs of their own.
if(TARGET kovcapture)
  find_package(nlohmann_json 3 REQUIRED)
  kov_add_test(kovcapture_batch_test LABELS gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureBatchTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureProcess.cpp
    LIBS util kov_capture_args nlohmann_json::nlohmann_json kov_test_image_files)
  target_compile_definitions(kovcapture_batch_test PRIVATE KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>")
  add_dependencies(kovcapture_batch_test kovcapture)
endif()
