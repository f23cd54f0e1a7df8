# The test groups' own test (CTest test_shards):
#   cmake -DHESTOVA_SOURCE_DIR=<source root> -DWORK_DIR=<scratch folder> -P cmake/tests/TestShardsTest.cmake
# Feeds cmake/TestShards.cmake a test binary's listing, as the build writes it beside the binary or as
# a stand-in binary prints it, and checks the CTest tests it declares: how many groups of each kind, the
# filter each hands GoogleTest, and which listing it took.
cmake_minimum_required(VERSION 3.25)
foreach(required HESTOVA_SOURCE_DIR WORK_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "Give -D${required}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# CTest's commands, as TestShards.cmake calls them: each declared test is kept as
# "<name> <filter>" (the filter from its environment).
function(add_test name)
  set_property(GLOBAL APPEND PROPERTY declared_names "${name}")
endfunction()
function(set_tests_properties name)
  string(REGEX MATCH "GTEST_FILTER=([^;]*)" filter "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY declared_filters "${name} ${CMAKE_MATCH_1}")
endfunction()

# A listing the way GoogleTest prints it: suites unindented, tests indented, the parameter of a
# parameterized test or the type of a typed one as a comment that may hold any character.
function(listing tests paced out)
  set(text "PlainSuite.\n")
  foreach(number RANGE 1 ${tests})
    string(APPEND text "  Case${number}\n")
  endforeach()
  string(APPEND text "Rows/ParamSuite.\n  Reads/0  # GetParam() = { \"a;b\", [1 }\n  Reads/1  # GetParam() = ]; #\n"
                     "Typed/0.  # TypeParam = std::pair<int, char[2]>\n  Holds\n")
  if(paced GREATER 0)
    foreach(number RANGE 1 ${paced})
      string(APPEND text "FormTyping.\n  Types${number}\nCodes/EveryCodeTable.\n  Opens/${number}  # GetParam() = [x;\n")
    endforeach()
  endif()
  string(APPEND text "EveryCodeTableNote.\n  NotPaced\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(paced_filter "*Typing*:*EveryCodeTable.*:*EveryDateBox.*")
set(alone_filter "")
set(failures 0)

# What CTest does with a binary's file of groups, in a function of its own: the script ends with
# return() where it has nothing more to declare.
function(read_groups binary list_file)
  set(HESTOVA_SHARD_BINARY "${binary}")
  set(HESTOVA_SHARD_LIST "${list_file}")
  set(HESTOVA_SHARD_NAME fake_tests)
  set(HESTOVA_SHARD_SIZE 4)
  set(HESTOVA_SHARD_PACED "${paced_filter}")
  set(HESTOVA_SHARD_PACED_SIZE 2)
  set(HESTOVA_SHARD_ALONE "${alone_filter}")
  set(HESTOVA_SHARD_TIMEOUT 60)
  include("${HESTOVA_SOURCE_DIR}/cmake/TestShards.cmake")
endfunction()

# shard_case(<name> <binary output or "fails"> <list file content or "none"> <list older: TRUE/FALSE>
#            <expected "name filter" entries...>)
function(shard_case name binary_output list_content list_older)
  set_property(GLOBAL PROPERTY declared_names "")
  set_property(GLOBAL PROPERTY declared_filters "")
  string(REGEX REPLACE "[^A-Za-z0-9]+" "_" folder "${name}")
  set(folder "${WORK_DIR}/${folder}")
  file(MAKE_DIRECTORY "${folder}")
  set(binary "${folder}/fake_tests")
  file(WRITE "${folder}/printed.txt" "${binary_output}")
  if(binary_output STREQUAL "fails")
    file(WRITE "${binary}" "#!/bin/sh\nexit 1\n")
  else()
    file(WRITE "${binary}" "#!/bin/sh\ncat '${folder}/printed.txt'\n")
  endif()
  file(CHMOD "${binary}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(list_file "${folder}/fake_tests_tests.txt")
  if(NOT list_content STREQUAL "none")
    file(WRITE "${list_file}" "${list_content}")
    if(list_older)
      execute_process(COMMAND touch -d "2000-01-01" "${list_file}")
    else()
      execute_process(COMMAND touch -d "2000-01-01" "${binary}")
    endif()
  endif()

  read_groups("${binary}" "${list_file}")

  get_property(names GLOBAL PROPERTY declared_names)
  get_property(filters GLOBAL PROPERTY declared_filters)
  set(declared "")
  foreach(test IN LISTS names)
    set(entry "${test}")
    foreach(filtered IN LISTS filters)
      if(filtered MATCHES "^${test} (.*)$")
        set(entry "${test} ${CMAKE_MATCH_1}")
      endif()
    endforeach()
    list(APPEND declared "${entry}")
  endforeach()
  set(expected ${ARGN})
  if(declared STREQUAL expected)
    message(STATUS "ok      ${name}")
  else()
    string(REPLACE ";" "\n    " shown_expected "${expected}")
    string(REPLACE ";" "\n    " shown_declared "${declared}")
    message("FAILED  ${name}\n  expected:\n    ${shown_expected}\n  declared:\n    ${shown_declared}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# 8 plain tests, 2 parameterized ones whose comments hold ";", "[" and "]", a typed one and a suite
# whose name only begins like a paced one: 12 tests in groups of 4; 2 x 2 paced ones in groups of 2.
listing(8 2 built)
set(unpaced "-${paced_filter}:")
shard_case("the build's listing" "fails" "${built}" FALSE
  "fake_tests/1of3 ${unpaced}" "fake_tests/2of3 ${unpaced}" "fake_tests/3of3 ${unpaced}"
  "fake_tests_paced/1of2 ${paced_filter}" "fake_tests_paced/2of2 ${paced_filter}")

listing(3 1 printed)
shard_case("no listing: the binary is asked" "${printed}" "none" FALSE
  "fake_tests/1of2 ${unpaced}" "fake_tests/2of2 ${unpaced}" "fake_tests_paced/1of1 ${paced_filter}")

shard_case("a listing older than the binary: the binary is asked" "${printed}" "${built}" TRUE
  "fake_tests/1of2 ${unpaced}" "fake_tests/2of2 ${unpaced}" "fake_tests_paced/1of1 ${paced_filter}")

listing(1 0 unpaced_only)
shard_case("no paced tests: no paced group" "fails" "${unpaced_only}" FALSE
  "fake_tests/1of2 ${unpaced}" "fake_tests/2of2 ${unpaced}")

shard_case("a binary that cannot list: one test that shows why" "fails" "none" FALSE "fake_tests")

# Tests kept apart: the parameterized suite's 2 and a paced one the filter also names, which stays
# paced; the other 10 in groups of 4.
set(alone_filter "Rows/ParamSuite.*:*Types1")
shard_case("tests kept apart from the rest" "fails" "${built}" FALSE
  "fake_tests/1of3 -${paced_filter}:${alone_filter}" "fake_tests/2of3 -${paced_filter}:${alone_filter}"
  "fake_tests/3of3 -${paced_filter}:${alone_filter}"
  "fake_tests_paced/1of2 ${paced_filter}" "fake_tests_paced/2of2 ${paced_filter}"
  "fake_tests_alone/1of1 ${alone_filter}-${paced_filter}")
set(alone_filter "")

if(failures)
  message(FATAL_ERROR "${failures} test group case(s) failed")
endif()
