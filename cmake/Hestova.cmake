# Shared compile settings and the one helper that declares a subsystem library.

add_library(hestova_options INTERFACE)
target_compile_options(hestova_options INTERFACE -Wall -Wextra)
target_compile_definitions(hestova_options INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_RESTRICTED_CAST_FROM_ASCII
  QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER
  QT_NO_KEYWORDS)

# The source root as include path, so that headers are named from it
# (<core/data/field.h>). No library hands it on: every target that includes
# project headers links it itself, and reaches another library's headers only
# as far as it links that library (cmake/Layers.cmake checks the order).
add_library(hestova_includes INTERFACE)
target_include_directories(hestova_includes INTERFACE ${PROJECT_SOURCE_DIR})

# Qt-only precompiled headers, never project headers: one with Qt Widgets for the
# window layers, one of Qt Core alone for the widget-free libraries, and one for
# the test binaries.
set(HESTOVA_PCH_HEADERS
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
  <QtCore/QDateTime> <QtCore/QObject> <QtWidgets/QWidget> <memory> <vector> <string>)
add_library(hestova_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(hestova_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets hestova_options)
target_precompile_headers(hestova_pch PRIVATE ${HESTOVA_PCH_HEADERS})
set_target_properties(hestova_pch PROPERTIES AUTOMOC OFF)

add_library(hestova_pch_core STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(hestova_pch_core PUBLIC Qt6::Core hestova_options)
target_precompile_headers(hestova_pch_core PRIVATE
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
  <QtCore/QDateTime> <QtCore/QObject> <memory> <vector> <string>)
set_target_properties(hestova_pch_core PROPERTIES AUTOMOC OFF)

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# Unity builds: each library and test binary compiles its files in batches of 16, so
# that the Qt and project headers they share are parsed and their inline code
# generated once per batch instead of once per file. A file that cannot share a
# batch (a name clash it cannot lose) sets SKIP_UNITY_BUILD_INCLUSION.
option(HESTOVA_UNITY "Compile the files of a library in batches" ON)
set(HESTOVA_UNITY_BATCH 16 CACHE STRING "Files per unity batch")
# Test code compiles at -O0, where a batch's time goes mostly to parsing the headers
# its files share: larger batches parse them fewer times.
set(HESTOVA_TEST_UNITY_BATCH 16 CACHE STRING "Test files per unity batch")
function(hestova_unity target)
  if(HESTOVA_UNITY)
    set(batch ${HESTOVA_UNITY_BATCH})
    if(ARGC GREATER 1)
      set(batch ${ARGV1})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# The code of the tests (and their precompiled header, which must match it) is
# compiled without optimisation or debug information: it runs once, and most of
# its compile time would go to optimising the GoogleTest macros. The libraries
# the tests link keep the build type's flags, the program's own.
function(hestova_test_code target)
  target_compile_options(${target} PRIVATE -O0 -g0)
  hestova_unity(${target} ${HESTOVA_TEST_UNITY_BATCH})
endfunction()

# hestova_test_pch()
# The precompiled header of the test binaries and their support library: the
# libraries' Qt headers, the Qt headers most tests use, and GoogleTest; never
# project headers, nor QtTest, whose per-folder QT_TESTCASE_BUILDDIR would make
# the header unusable for every other folder. Created by the first test target.
function(hestova_test_pch)
  if(TARGET hestova_test_pch)
    return()
  endif()
  add_library(hestova_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(hestova_test_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets hestova_options GTest::gtest)
  target_precompile_headers(hestova_test_pch PRIVATE ${HESTOVA_PCH_HEADERS}
    <QtCore/QFile> <QtCore/QTemporaryDir> <QtWidgets/QApplication> <gtest/gtest.h>)
  set_target_properties(hestova_test_pch PROPERTIES AUTOMOC OFF)
  target_compile_options(hestova_test_pch PRIVATE -O0 -g0)
endfunction()

# hestova_library(<name> [WIDGET_FREE] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Declares the static library of one subsystem folder. Link a library PUBLIC only
# when this library's own headers include its headers; WIDGET_FREE libraries
# compile without Qt Widgets. Every library needs its place in HESTOVA_LAYERS.
function(hestova_library name)
  cmake_parse_arguments(ARG "WIDGET_FREE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC hestova_options ${ARG_PUBLIC_LIBS} PRIVATE hestova_includes ${ARG_PRIVATE_LIBS})
  if(ARG_WIDGET_FREE)
    target_precompile_headers(${name} REUSE_FROM hestova_pch_core)
  else()
    target_precompile_headers(${name} REUSE_FROM hestova_pch)
  endif()
  hestova_unity(${name})
  if(ARG_WIDGET_FREE)
    hestova_layer_library(${name} WIDGET_FREE)
  else()
    hestova_layer_library(${name})
  endif()
endfunction()

# hestova_tests(<name> SOURCES ... LIBS ...)
# One test binary per subsystem. CTest runs it as a few processes, not one
# process per test: when CTest starts, cmake/TestShards.cmake reads the list of the
# binary's tests the build wrote after linking it, and declares one CTest test per
# group of about HESTOVA_TESTS_PER_PROCESS (GoogleTest's own sharding). A test still gets its own database copy and its
# hooks back, and a failure is reported by its GoogleTest name in the group's
# output. Run one test alone with `<binary> --gtest_filter=Suite.Name`.
# The tests that type at a user's pace, keys tens of milliseconds apart, spend their
# time waiting for the event loop; they run in groups of their own (label "paced"),
# which scripts/test runs beside the others, beyond the core count. A test that types
# that way takes "Typing" into its suite's name, or joins this GoogleTest filter. The tests
# that play keys and clicks on a real display of their own ("OnDisplay" in the suite's name,
# testsupport/realdisplay.h) wait the same way and run among them.
set(HESTOVA_TESTS_PER_PROCESS 40 CACHE STRING "About how many tests one test process runs")
set(HESTOVA_PACED_TESTS "*Typing*:*EveryCodeTable.*:*EveryDateBox.*:*CodeTablesGridFuzz.*:*OnDisplay.*"
    CACHE STRING "GoogleTest filter of the tests that type at a user's pace")
set(HESTOVA_PACED_TESTS_PER_PROCESS 2 CACHE STRING "About how many paced tests one test process runs")
# SANE unloads its backends as each scan ends; the database client's own threads unload its
# plugins after a database test detaches, and the two unloads once met in a deadlock on the
# C library's loader lock. The scanner's tests run in processes that open no database.
set(HESTOVA_ALONE_TESTS "*SaneScan*"
    CACHE STRING "GoogleTest filter of the tests that run apart from the database tests")
function(hestova_tests name)
  if(NOT HESTOVA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  hestova_layer_test(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} hestova_testsupport hestova_includes GTest::gtest GTest::gmock)
  hestova_test_pch()
  target_precompile_headers(${name} REUSE_FROM hestova_test_pch)
  hestova_test_code(${name})

  # The binary's list of tests, written once it links (cmake/ListTests.cmake), so that
  # CTest does not start every binary to list it each time it starts.
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.txt)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DHESTOVA_LIST_BINARY=$<TARGET_FILE:${name}> -DHESTOVA_LIST_OUTPUT=${listing}
            -P ${PROJECT_SOURCE_DIR}/cmake/ListTests.cmake
    VERBATIM)
  set(shards ${CMAKE_CURRENT_BINARY_DIR}/${name}_shards.cmake)
  file(GENERATE OUTPUT ${shards} CONTENT
"set(HESTOVA_SHARD_BINARY [==[$<TARGET_FILE:${name}>]==])
set(HESTOVA_SHARD_LIST [==[${listing}]==])
set(HESTOVA_SHARD_NAME ${name})
set(HESTOVA_SHARD_SIZE ${HESTOVA_TESTS_PER_PROCESS})
set(HESTOVA_SHARD_PACED [==[${HESTOVA_PACED_TESTS}]==])
set(HESTOVA_SHARD_PACED_SIZE ${HESTOVA_PACED_TESTS_PER_PROCESS})
set(HESTOVA_SHARD_ALONE [==[${HESTOVA_ALONE_TESTS}]==])
set(HESTOVA_SHARD_TIMEOUT 1500)
include([==[${PROJECT_SOURCE_DIR}/cmake/TestShards.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${shards})
endfunction()

# moc only where a file needs it. CMAKE_AUTOMOC is on for every target, but most
# targets (nearly every test binary) declare no QObject: for them AUTOMOC would
# still run a scan step and compile an empty mocs_compilation.cpp, which costs a
# load of the precompiled header each. After every folder is read, a target keeps
# AUTOMOC only if one of its sources, or the header beside a source that AUTOMOC
# would scan, names Q_OBJECT, Q_GADGET, Q_NAMESPACE or includes a moc file; a
# source that does not exist yet (generated) keeps it on unless it is rcc output.
#
# moc itself runs with the project's include paths only. With the Qt and system
# paths it would read the whole Qt headers behind every header it is given (about
# 3 s a header, against 0.1 s), yet the code it writes depends only on the class
# declarations, which name Qt's macros that moc knows by itself.
function(_hestova_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _hestova_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_hestova_target_needs_moc target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES [[\$<]])
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    if(NOT EXISTS ${path})
      cmake_path(GET path FILENAME file_name)
      if(file_name MATCHES "^qrc_")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${binary_dir} NORMALIZE OUTPUT_VARIABLE built)
      if(NOT EXISTS ${built})
        set(${out} ON PARENT_SCOPE)
        return()
      endif()
      set(path ${built})
    endif()
    set(scanned ${path})
    if(path MATCHES [[^(.*)\.(cpp|cxx|cc|C|c\+\+)$]])
      foreach(suffix .h .hpp .hxx .hh .H _p.h)
        if(EXISTS ${CMAKE_MATCH_1}${suffix})
          list(APPEND scanned ${CMAKE_MATCH_1}${suffix})
        endif()
      endforeach()
    endif()
    foreach(file IN LISTS scanned)
      if(IS_DIRECTORY ${file} OR NOT file MATCHES [[\.(cpp|cxx|cc|C|c\+\+|h|hpp|hxx|hh|H)$]])
        continue()
      endif()
      file(STRINGS ${file} hits LIMIT_COUNT 1
           REGEX [[(Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|[.]moc|moc_)]])
      if(hits)
        set(${out} ON PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

function(hestova_automoc_where_needed)
  get_target_property(real_moc Qt6::moc LOCATION)
  set(HESTOVA_REAL_MOC ${real_moc})
  set(moc_wrapper ${PROJECT_BINARY_DIR}/moc-project-includes.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-project-includes.sh.in ${moc_wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  _hestova_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(kept 0)
  set(dropped 0)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    _hestova_target_needs_moc(${target} needs)
    if(needs)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${moc_wrapper})
      math(EXPR kept "${kept} + 1")
    else()
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      math(EXPR dropped "${dropped} + 1")
    endif()
  endforeach()
  message(STATUS "AUTOMOC kept on ${kept} targets, off on ${dropped} without a QObject")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL hestova_automoc_where_needed)
