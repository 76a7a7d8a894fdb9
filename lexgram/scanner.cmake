# The scanner half of lexgram: the token codes, the scanner's table program and host, the
# identifier table and the diagnostics sink, as the library hv_lexscan.
# Included from lexgram/CMakeLists.txt.
add_library(hv_lexscan STATIC
  ${CMAKE_CURRENT_LIST_DIR}/convertinteger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/idtable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scanner.cpp)
target_include_directories(hv_lexscan PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hv_lexscan PUBLIC hv_walk hv_iopkg)
hv_walk_names(TARGET hv_lexscan SOURCE ${CMAKE_CURRENT_LIST_DIR}/tokens.names
              NAME tokencodes NAMESPACE lexgram)
hv_walk_names(TARGET hv_lexscan SOURCE ${CMAKE_CURRENT_LIST_DIR}/scanner.names
              NAME scannernames NAMESPACE lexgram)
hv_walk_table(TARGET hv_lexscan SOURCE ${CMAKE_CURRENT_LIST_DIR}/scanner.walk
              NAME scannerTable NAMESPACE lexgram
              NAMES ${CMAKE_CURRENT_LIST_DIR}/tokens.names ${CMAKE_CURRENT_LIST_DIR}/scanner.names)
