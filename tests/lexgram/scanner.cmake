# Tests of the scanner half of lexgram (hv_lexscan). Included from tests/lexgram/CMakeLists.txt.
hv_test(scanner_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scanner_test.cpp ${CMAKE_CURRENT_LIST_DIR}/scanner_files_test.cpp
  LIBS hv_lexscan)
# Its own binary: it replaces operator new to count allocations.
hv_test(scanner_robust_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scanner_robust_test.cpp
  LIBS hv_lexscan)
hv_test(idtable_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/idtable_test.cpp
  LIBS hv_lexscan)
