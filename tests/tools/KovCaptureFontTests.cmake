# kovcapture's labels with and without a font to draw them in.
if(TARGET kovcapture)
  kov_add_test(kovcapture_font_test LABELS gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureFontTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureProcess.cpp
    LIBS util kov_test_image_files)
  target_compile_definitions(kovcapture_font_test PRIVATE KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>"
    KOV_MODEL_DIR="${CMAKE_SOURCE_DIR}/tests/data/models")
  add_dependencies(kovcapture_font_test kovcapture)
endif()
