# The folders' layering, checked by the build itself: each probe includes a header of its folder
# and one of a folder it must not reach, compiled with exactly what its library links. The test
# passes when the compiler cannot find the second header. One probe of allowed arrows must build.
function(qm_layering_probe name library header)
  add_library(qm_layering_${name} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(qm_layering_${name} PRIVATE ${library})
  add_test(NAME Layering.${name}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target qm_layering_${name})
  set_tests_properties(Layering.${name} PROPERTIES LABELS unit RESOURCE_LOCK build_tree
    PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
endfunction()
qm_layering_probe(PlayReachesFlow qm_play UGameData.h)
qm_layering_probe(MonumentReachesFlow qm_monument UGameManager.h)
qm_layering_probe(EffectsReachPlay qm_effects UField.h)
qm_layering_probe(EngineReachesGame qm_core UGameData.h)
qm_layering_probe(BaseReachesConfig qm_base UGXMLNode.h)
qm_layering_probe(ResourcesReachRoot qm_resources UGBaseAppData.h)

add_library(qm_layering_AllowedArrows OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/AllowedArrows.cpp)
target_link_libraries(qm_layering_AllowedArrows PRIVATE qm_play)
add_test(NAME Layering.AllowedArrows
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target qm_layering_AllowedArrows)
set_tests_properties(Layering.AllowedArrows PROPERTIES LABELS unit RESOURCE_LOCK build_tree)
