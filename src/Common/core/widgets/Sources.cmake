# Widgets: visuals, styles, the widget tree and its manager, the standard widgets, dialog effects,
# and the root object with the widget machinery (TGAppData).
add_library(qm_widgets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGAppData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGVisual.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidgetStyle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidgetManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidgetClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidgetSnapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGSoftWidDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGDialogEffects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGCursor.cpp
)

# The standard widgets and the text logic under them.
target_sources(qm_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UGEditText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGSliderTrack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidAnimotion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidScrollBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidCheckBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWidEditBox.cpp
)
qm_folder_library(qm_widgets ${CMAKE_CURRENT_LIST_DIR} qm_anim)
