# kovviewer under the test's own X server: its Capture menu, dialogs and saving, its view.
if(TARGET kovviewer OR NOT KOV_HAVE_QT)
  set(kovviewer_dir ${CMAKE_CURRENT_LIST_DIR}/kovviewer)
  kov_add_gui_test(kovviewer_gui_test LABELS gl
    SOURCES ${kovviewer_dir}/KOVViewerGuiTest.cpp ${kovviewer_dir}/KOVViewerCaptureFlowTest.cpp
      ${kovviewer_dir}/KOVViewerDesktopTest.cpp
      ${kovviewer_dir}/KOVViewerHands.cpp ${CMAKE_CURRENT_LIST_DIR}/KOVCaptureProcess.cpp
    LIBS kov_viewer util kov_test_image_files)
  if(KOV_HAVE_QT)
    target_include_directories(kovviewer_gui_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_compile_definitions(kovviewer_gui_test PRIVATE KOVVIEWER_PATH="$<TARGET_FILE:kovviewer>"
      KOVCAPTURE_PATH="$<TARGET_FILE:kovcapture>" KOV_PYTHON3="${KOV_SYSTEM_PYTHON3}")
    add_dependencies(kovviewer_gui_test kovviewer kovcapture)
    # The same on a screen of two device pixels a point: the view, the captures at 100%, the
    # manual's pictures.
    add_test(NAME kovviewer_gui_scale2
      COMMAND kovviewer_gui_test
        --gtest_filter=KovViewerDesktop.TheViewIsDrawnAtTheScreensDevicePixels:KovViewerScreenshots.*)
    set_tests_properties(kovviewer_gui_scale2 PROPERTIES LABELS "gui;gl" TIMEOUT 300
      ENVIRONMENT "QT_SCALE_FACTOR=2;KOV_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data")
  endif()
endif()
