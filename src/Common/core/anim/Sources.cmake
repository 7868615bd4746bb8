# Animation: animotions (animated, moving, fading sprites) and the XML show and hide effects.
add_library(qm_anim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGAnimation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGAnimotion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGEffect.cpp
)
qm_folder_library(qm_anim ${CMAKE_CURRENT_LIST_DIR} qm_root)
