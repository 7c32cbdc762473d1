# What kovcapture's files say about themselves, read back by our reader and outside ones.
if(TARGET kovcapture)
  kov_add_test(kovcapture_file_description_test LABELS gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KOVFileDescriptionTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureProcess.cpp
    LIBS util kov_module_headers)
  find_program(KOV_PNGCHECK pngcheck)
  find_program(KOV_TIFFINFO tiffinfo)
  find_program(KOV_SYSTEM_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  target_compile_definitions(kovcapture_file_description_test PRIVATE KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>"
    KOV_MODEL_DIR="${CMAKE_SOURCE_DIR}/tests/data/models" KOV_PYTHON3="${KOV_SYSTEM_PYTHON3}"
    $<$<BOOL:${KOV_PNGCHECK}>:KOV_PNGCHECK="${KOV_PNGCHECK}"> $<$<BOOL:${KOV_TIFFINFO}>:KOV_TIFFINFO="${KOV_TIFFINFO}">)
  add_dependencies(kovcapture_file_description_test kovcapture)
endif()
