# kovcapture's --json line, formatted in-process.
if(TARGET kovcapture)
  find_package(nlohmann_json 3 REQUIRED)
  kov_add_test(kovcapture_report_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KOVCaptureReportTest.cpp
    LIBS KOVVisTilingPoster nlohmann_json::nlohmann_json)
endif()
