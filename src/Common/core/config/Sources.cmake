# Configuration: XML snapshots and writer, the preprocessor and its caches, the dictionary,
# compression.
add_library(qm_config STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UDictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGCompress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGConfigPreprocessor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGNewXMLNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGXMLNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGXMLUtils.cpp
)
qm_folder_library(qm_config ${CMAKE_CURRENT_LIST_DIR} qm_base PkgConfig::PUGIXML ZLIB::ZLIB)
