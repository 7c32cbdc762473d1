# The include walls between the layers, as a table: what each library's own sources may include.
# Read by tests/build/CMakeLists.txt (which writes each target's include directories out of the
# build) and by IncludeWalls.cmake (which checks them, and compiles a few probes through them).

# Each layer's public folder, below the source tree.
set(KOV_WALL_FOLDER_core platform/core/include)
set(KOV_WALL_FOLDER_vis platform/vis/include)
set(KOV_WALL_FOLDER_null platform/vis/null/include)
set(KOV_WALL_FOLDER_gl platform/vis/gl/include)
set(KOV_WALL_FOLDER_dlg platform/dlg/include)
set(KOV_WALL_FOLDER_qt platform/dlg/qt/include)
set(KOV_WALL_FOLDER_settings platform/settings/include)
set(KOV_WALL_FOLDER_module module/include)
set(KOV_WALL_FOLDER_capture capture/include)
set(KOV_WALL_FOLDER_dialogs dialogs/include)
set(KOV_WALL_FOLDER_scene scene/include)
set(KOV_WALL_FOLDER_poster poster/include)
set(KOV_WALL_FOLDER_common tools/common/include)
set(KOV_WALL_FOLDER_captureargs tools/captureargs/include)
set(KOV_WALL_FOLDER_dialogsession tools/dialogsession/include)

# target: the layers (and private folders) its sources see; nothing else of the source tree.
set(KOV_WALL_TARGETS
  "KOVCorePlatform:core"
  "KOVVisPlatform:core vis null"                  # the null backend is part of the library
  "KOVVisGLPlatform:core vis null gl"
  "KOVDlgPlatform:core dlg"
  "KOVDlgQt:core dlg qt"
  "KOVSettingsPlatform:core settings"
  "kov_module:module"
  "kov_capture_frame_objects:module core vis null capture"
  "kov_capture_objects:module core vis null capture"
  "kov_dialogs_defaults_objects:module core settings dialogs"
  "kov_dialogs_objects:module core dlg settings dialogs"
  "KOVVisTilingScene:core vis null scene scene/private"
  # The poster layer stands on the product, whose interface holds the dialogs with the capture.
  "KOVVisTilingPoster:module core vis null capture dlg settings dialogs scene poster poster/private"
  "kov_tool_common:core common"
  # What the tools share with the Python module: kovcapture's command line, the dialog sessions.
  "kov_capture_args:module core vis null capture dlg settings dialogs scene poster common captureargs"
  "kov_dialog_session:module core dlg settings dialogs dialogsession tools/dialogsession")

# target|header|0 or 1: a header of another layer compiled through the target's include
# directories must not be found; a header of a layer it stands on must (the probe's control).
set(KOV_WALL_PROBES
  "KOVCorePlatform|KOVViewer.h|0"             "KOVCorePlatform|KOVString.h|1"
  "KOVDlgPlatform|KOVGLBackend.h|0"           "KOVDlgPlatform|KOVGLContext.h|0"
  "KOVDlgPlatform|KOVViewer.h|0"              "KOVDlgPlatform|KOVDialog.h|1"
  "KOVSettingsPlatform|KOVDialog.h|0"         "KOVSettingsPlatform|KOVSettingRepository.h|1"
  "KOVVisPlatform|KOVGLBackend.h|0"           "KOVVisPlatform|KOVViewer.h|1"
  "KOVVisGLPlatform|KOVDialog.h|0"            "KOVVisGLPlatform|KOVGLBackend.h|1"
  "KOVDlgQt|KOVViewer.h|0"                    "KOVDlgQt|KOVGLBackend.h|0"
  "kov_capture_objects|KOVGLBackend.h|0"      "kov_capture_objects|KOVDialog.h|0"
  "kov_capture_objects|KOVMMediaCaptureViewer.h|1"
  "kov_dialogs_objects|KOVViewer.h|0"         "kov_dialogs_objects|KOVGLBackend.h|0"
  "kov_dialogs_objects|KOVMMediaCaptureSizeDialog.h|1"
  "KOVVisTilingScene|KOVMMediaCaptureViewer.h|0" "KOVVisTilingScene|KOVGLBackend.h|0"
  "KOVVisTilingScene|KOVCaptureScene.h|1"
  "KOVVisTilingPoster|KOVGLBackend.h|0"       "KOVVisTilingPoster|KOVMMediaTilePlan.h|0"
  "KOVVisTilingPoster|KOVQtDialogBox.h|0"     "KOVVisTilingPoster|KOVPosterJob.h|1"
  "kov_tool_common|KOVViewer.h|0"             "kov_tool_common|KOVCadReader.h|0"
  "kov_tool_common|KOVOptionTable.h|1"
  "kov_capture_args|KOVDialogToolSession.h|0" "kov_capture_args|KOVCaptureArgs.h|1"
  "kov_dialog_session|KOVViewer.h|0"          "kov_dialog_session|KOVCaptureArgs.h|0"
  "kov_dialog_session|KOVDialogToolSession.h|1")
