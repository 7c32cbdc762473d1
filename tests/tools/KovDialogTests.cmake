# kovdialog, run as a program: sessions replayed line by line, refused arguments and scripts.
if(TARGET kovdialog)
  set(kovdialog_dir ${CMAKE_CURRENT_LIST_DIR})
  find_package(nlohmann_json 3 REQUIRED)
  kov_add_test(kovdialog_test
    SOURCES ${kovdialog_dir}/KOVDialogToolTest.cpp ${kovdialog_dir}/KOVDialogToolRun.cpp
    LIBS nlohmann_json::nlohmann_json kov_module_headers)
  target_compile_definitions(kovdialog_test PRIVATE KOVDIALOG_PATH="$<TARGET_FILE:kovdialog>")
  add_dependencies(kovdialog_test kovdialog)
endif()
