# Read by CTest (TEST_INCLUDE_FILES) before it runs the tests of a test binary:
# lists the binary's tests and declares one CTest test per group of about
# HESTOVA_SHARD_SIZE of them, each run by GoogleTest's own sharding in one process.
# The tests that type at a user's pace (HESTOVA_SHARD_PACED, a GoogleTest filter)
# get groups of their own, of about HESTOVA_SHARD_PACED_SIZE, labelled "paced":
# they wait for the event loop far more than they use a core, so scripts/test runs
# them side by side beyond the core count, beside the others.
# Set by the caller: HESTOVA_SHARD_BINARY, HESTOVA_SHARD_NAME, HESTOVA_SHARD_SIZE,
# HESTOVA_SHARD_PACED, HESTOVA_SHARD_PACED_SIZE, HESTOVA_SHARD_TIMEOUT.

if(NOT EXISTS "${HESTOVA_SHARD_BINARY}")
  add_test("${HESTOVA_SHARD_NAME}_NOT_BUILT" "${HESTOVA_SHARD_NAME}_NOT_BUILT")
  return()
endif()

set(ENV{QT_QPA_PLATFORM} offscreen)

# Declares the groups of the tests that filter selects; false in listed when
# the binary cannot list them.
function(hestova_shard_group suffix filter size label listed)
  execute_process(COMMAND "${HESTOVA_SHARD_BINARY}" --gtest_list_tests "--gtest_filter=${filter}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    set(${listed} FALSE PARENT_SCOPE)
    return()
  endif()
  set(${listed} TRUE PARENT_SCOPE)
  # Test names are the indented lines of the listing.
  string(REGEX MATCHALL "\n  [^\n]+" names "\n${listing}")
  list(LENGTH names count)
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR shards "(${count} + ${size} - 1) / ${size}")
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    math(EXPR number "${shard} + 1")
    set(test "${HESTOVA_SHARD_NAME}${suffix}/${number}of${shards}")
    add_test("${test}" "${HESTOVA_SHARD_BINARY}" --gtest_color=no)
    set_tests_properties("${test}" PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_FILTER=${filter};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}"
      LABELS "${HESTOVA_SHARD_NAME};${label}"
      TIMEOUT ${HESTOVA_SHARD_TIMEOUT})
  endforeach()
endfunction()

hestova_shard_group("" "-${HESTOVA_SHARD_PACED}" ${HESTOVA_SHARD_SIZE} "cores" listed)
if(NOT listed)
  # Let the run itself show why the binary does not start.
  add_test("${HESTOVA_SHARD_NAME}" "${HESTOVA_SHARD_BINARY}" --gtest_color=no)
  return()
endif()
hestova_shard_group("_paced" "${HESTOVA_SHARD_PACED}" ${HESTOVA_SHARD_PACED_SIZE} "paced" listed)
