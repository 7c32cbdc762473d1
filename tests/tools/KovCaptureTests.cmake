# kovcapture, run as a program: its options, exit codes and output files.
if(TARGET kovcapture)
  # Pillow is the Debian package's: look at the system interpreter first.
  find_program(KOV_SYSTEM_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT KOV_SYSTEM_PYTHON3)
    find_program(KOV_SYSTEM_PYTHON3 NAMES python3 REQUIRED)
  endif()
  set(kovcapture_dir ${CMAKE_CURRENT_LIST_DIR})
  find_package(ZLIB REQUIRED)
  find_package(TIFF REQUIRED)
  # Refused arguments and inputs (no OpenGL is reached), PNG files and the tile assembly.
  kov_add_test(kovcapture_nogl_test
    SOURCES ${kovcapture_dir}/KOVCaptureArgsTest.cpp ${kovcapture_dir}/KOVPngFileTest.cpp
            ${kovcapture_dir}/KOVPngStripTest.cpp ${kovcapture_dir}/KOVTiffWriterTest.cpp
            ${kovcapture_dir}/KOVTileAssemblyTest.cpp ${kovcapture_dir}/KOVCaptureProcess.cpp
            ${kovcapture_dir}/KOVCaptureModelRefusalTest.cpp ${kovcapture_dir}/KOVWindowFitTest.cpp
            ${kovcapture_dir}/KOVTaskPoolTest.cpp ${kovcapture_dir}/KOVDeflateJoinTest.cpp
    LIBS util kov_poster_internals ZLIB::ZLIB TIFF::TIFF)
  # The model loader in-process, on small files of each format it reads itself or tunes.
  find_package(assimp REQUIRED)
  kov_add_test(kovcapture_model_test
    SOURCES ${kovcapture_dir}/KOVModelLoaderTest.cpp LIBS kov_scene_internals assimp::assimp)
  kov_add_test(kovcapture_framing_test SOURCES ${kovcapture_dir}/KOVViewFramingTest.cpp LIBS KOVVisTilingScene)
  kov_add_test(kovcapture_test LABELS gl
    SOURCES ${kovcapture_dir}/KOVCaptureToolTest.cpp ${kovcapture_dir}/KOVCaptureProcess.cpp
            ${kovcapture_dir}/KOVCaptureModelPictureTest.cpp ${kovcapture_dir}/KOVCaptureOutputFileTest.cpp
            ${kovcapture_dir}/KOVCaptureTileFilesTest.cpp ${kovcapture_dir}/KOVCaptureFormatTest.cpp
            ${kovcapture_dir}/KOVCaptureFailureTest.cpp LIBS util kov_test_image_files)
  # Anti-aliasing, transparency, up axes and framing, on the house models of tests/data/models.
  kov_add_test(kovcapture_poster_test LABELS gl
    SOURCES ${kovcapture_dir}/KOVCapturePosterTest.cpp ${kovcapture_dir}/KOVCaptureProcess.cpp LIBS util kov_test_image_files)
  target_compile_definitions(kovcapture_poster_test PRIVATE KOV_MODEL_DIR="${CMAKE_SOURCE_DIR}/tests/data/models")
  # Requests in other proportions than the window, framed anew or stretched, against --reference.
  kov_add_test(kovcapture_proportions_test LABELS gl
    SOURCES ${kovcapture_dir}/KOVCaptureProportionsTest.cpp ${kovcapture_dir}/KOVCaptureProcess.cpp LIBS util kov_test_image_files)
  foreach(test kovcapture_nogl_test kovcapture_test kovcapture_poster_test kovcapture_proportions_test)
    target_compile_definitions(${test} PRIVATE KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>"
      KOV_PYTHON3="${KOV_SYSTEM_PYTHON3}")
    add_dependencies(${test} kovcapture)
  endforeach()
endif()
