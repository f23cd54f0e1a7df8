# Read by CTest (TEST_INCLUDE_FILES) before it runs the tests of a test binary:
# lists the binary's tests and declares one CTest test per group of about
# HESTOVA_SHARD_SIZE of them, each run by GoogleTest's own sharding in one process.
# Set by the caller: HESTOVA_SHARD_BINARY, HESTOVA_SHARD_NAME, HESTOVA_SHARD_SIZE,
# HESTOVA_SHARD_TIMEOUT.

if(NOT EXISTS "${HESTOVA_SHARD_BINARY}")
  add_test("${HESTOVA_SHARD_NAME}_NOT_BUILT" "${HESTOVA_SHARD_NAME}_NOT_BUILT")
  return()
endif()

set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${HESTOVA_SHARD_BINARY}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listed TIMEOUT 60)
if(NOT listed EQUAL 0)
  # Let the run itself show why the binary does not start.
  add_test("${HESTOVA_SHARD_NAME}" "${HESTOVA_SHARD_BINARY}" --gtest_color=no)
  return()
endif()

# Test names are the indented lines of the listing.
string(REGEX MATCHALL "\n  [^\n]+" names "\n${listing}")
list(LENGTH names count)
math(EXPR shards "(${count} + ${HESTOVA_SHARD_SIZE} - 1) / ${HESTOVA_SHARD_SIZE}")
if(shards LESS 1)
  set(shards 1)
endif()
math(EXPR last "${shards} - 1")
foreach(shard RANGE ${last})
  math(EXPR number "${shard} + 1")
  set(test "${HESTOVA_SHARD_NAME}/${number}of${shards}")
  add_test("${test}" "${HESTOVA_SHARD_BINARY}" --gtest_color=no)
  set_tests_properties("${test}" PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}"
    LABELS "${HESTOVA_SHARD_NAME}"
    TIMEOUT ${HESTOVA_SHARD_TIMEOUT})
endforeach()
