# Read by CTest (TEST_INCLUDE_FILES) before it runs the tests of a test binary:
# takes the binary's list of tests and declares one CTest test per group of about
# HESTOVA_SHARD_SIZE of them, each run by GoogleTest's own sharding in one process.
# The tests that type at a user's pace (HESTOVA_SHARD_PACED, a GoogleTest filter)
# get groups of their own, of about HESTOVA_SHARD_PACED_SIZE, labelled "paced":
# they wait for the event loop far more than they use a core, so scripts/test runs
# them side by side beyond the core count, beside the others.
# The tests that must not share a process with the database tests (HESTOVA_SHARD_ALONE, a
# GoogleTest filter without a "-" part) get groups of their own, labelled "cores" as the rest.
# The list is the one the build wrote after linking the binary (HESTOVA_SHARD_LIST,
# cmake/ListTests.cmake); without it, or when the binary is newer, the binary is
# asked here. The filter only sizes the groups: each group hands GoogleTest the
# filter itself, which picks its tests.
# Set by the caller: HESTOVA_SHARD_BINARY, HESTOVA_SHARD_LIST, HESTOVA_SHARD_NAME,
# HESTOVA_SHARD_SIZE, HESTOVA_SHARD_PACED, HESTOVA_SHARD_PACED_SIZE, HESTOVA_SHARD_ALONE,
# HESTOVA_SHARD_TIMEOUT.

if(NOT EXISTS "${HESTOVA_SHARD_BINARY}")
  add_test("${HESTOVA_SHARD_NAME}_NOT_BUILT" "${HESTOVA_SHARD_NAME}_NOT_BUILT")
  return()
endif()

set(ENV{QT_QPA_PLATFORM} offscreen)

if(EXISTS "${HESTOVA_SHARD_LIST}" AND NOT "${HESTOVA_SHARD_BINARY}" IS_NEWER_THAN "${HESTOVA_SHARD_LIST}")
  file(READ "${HESTOVA_SHARD_LIST}" listing)
else()
  execute_process(COMMAND "${HESTOVA_SHARD_BINARY}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    # Let the run itself show why the binary does not start.
    add_test("${HESTOVA_SHARD_NAME}" "${HESTOVA_SHARD_BINARY}" --gtest_color=no)
    return()
  endif()
endif()

# The filter as a regular expression over a test's full name (Suite.Name), matched
# as GoogleTest matches it: the positive patterns before a "-", the negative ones
# after it, each the whole name, "*" any run of characters and "?" any one.
function(hestova_filter_regex patterns out)
  set(alternatives "")
  string(REPLACE ":" ";" patterns "${patterns}")
  foreach(pattern IN LISTS patterns)
    if(pattern STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE [[([][.+^$()|\\{}])]] [[\\\1]] pattern "${pattern}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    list(APPEND alternatives "${pattern}")
  endforeach()
  list(JOIN alternatives "|" regex)
  if(regex STREQUAL "")
    set(regex "a^")
  endif()
  set(${out} "^(${regex})$" PARENT_SCOPE)
endfunction()
string(FIND "${HESTOVA_SHARD_PACED}" "-" minus)
if(minus EQUAL -1)
  set(paced_positive "${HESTOVA_SHARD_PACED}")
  set(paced_negative "")
else()
  string(SUBSTRING "${HESTOVA_SHARD_PACED}" 0 ${minus} paced_positive)
  math(EXPR after "${minus} + 1")
  string(SUBSTRING "${HESTOVA_SHARD_PACED}" ${after} -1 paced_negative)
endif()
if(paced_positive STREQUAL "")
  set(paced_positive "*")
endif()
hestova_filter_regex("${paced_positive}" paced_regex)
hestova_filter_regex("${paced_negative}" unpaced_regex)
hestova_filter_regex("${HESTOVA_SHARD_ALONE}" alone_regex)

# A suite is an unindented line ("Suite." or "Prefix/Suite/0.", perhaps followed by
# "  # TypeParam = ..."), each of its tests an indented one ("  Name/3  # GetParam() = ...").
# The comments go before the lines are split: a parameter shown there may hold any character.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "<" listing "${listing}")
string(REPLACE "]" ">" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(paced_count 0)
set(alone_count 0)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ ]+)")
    set(full "${suite}${CMAKE_MATCH_1}")
    if(full MATCHES "${paced_regex}" AND NOT full MATCHES "${unpaced_regex}")
      math(EXPR paced_count "${paced_count} + 1")
    elseif(full MATCHES "${alone_regex}")
      math(EXPR alone_count "${alone_count} + 1")
    else()
      math(EXPR count "${count} + 1")
    endif()
  elseif(line MATCHES "^([^ ]+)")
    set(suite "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Declares the groups of the count tests that filter selects.
function(hestova_shard_group suffix filter count size label)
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

hestova_shard_group("" "-${HESTOVA_SHARD_PACED}:${HESTOVA_SHARD_ALONE}" ${count} ${HESTOVA_SHARD_SIZE} "cores")
hestova_shard_group("_paced" "${HESTOVA_SHARD_PACED}" ${paced_count} ${HESTOVA_SHARD_PACED_SIZE} "paced")
hestova_shard_group("_alone" "${HESTOVA_SHARD_ALONE}-${HESTOVA_SHARD_PACED}" ${alone_count} ${HESTOVA_SHARD_SIZE} "cores")
