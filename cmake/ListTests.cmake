# Run after a test binary links (a POST_BUILD step of hestova_tests): writes the
# binary's GoogleTest listing beside it, so that CTest, which reads
# cmake/TestShards.cmake at every start, declares the binary's groups without
# starting it. A test binary loads some ninety shared libraries and a Qt
# application before it lists anything; with 158 binaries, listing them at every
# CTest start cost about two minutes before the first test ran.
# Set by the caller: HESTOVA_LIST_BINARY, HESTOVA_LIST_OUTPUT.
# A binary that cannot list leaves no listing: CTest then lists it itself and
# declares one test that shows why it does not start.

set(ENV{QT_QPA_PLATFORM} offscreen)
file(REMOVE "${HESTOVA_LIST_OUTPUT}")
execute_process(COMMAND "${HESTOVA_LIST_BINARY}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE result TIMEOUT 60)
if(result EQUAL 0)
  # Written whole under another name and renamed, so that a CTest starting meanwhile
  # reads the old listing or the new one, never half of one.
  file(WRITE "${HESTOVA_LIST_OUTPUT}.part" "${listing}")
  file(RENAME "${HESTOVA_LIST_OUTPUT}.part" "${HESTOVA_LIST_OUTPUT}")
endif()
