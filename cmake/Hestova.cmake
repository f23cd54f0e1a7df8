# Shared compile settings and the one helper that declares a subsystem library.

add_library(hestova_options INTERFACE)
target_compile_options(hestova_options INTERFACE -Wall -Wextra)
target_compile_definitions(hestova_options INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_RESTRICTED_CAST_FROM_ASCII
  QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER
  QT_NO_KEYWORDS)

# One Qt-only precompiled header reused by every library; never project headers.
set(HESTOVA_PCH_HEADERS
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
  <QtCore/QDateTime> <QtCore/QObject> <QtWidgets/QWidget> <memory> <vector> <string>)
add_library(hestova_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(hestova_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets hestova_options)
target_precompile_headers(hestova_pch PRIVATE ${HESTOVA_PCH_HEADERS})
set_target_properties(hestova_pch PROPERTIES AUTOMOC OFF)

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
endfunction()

# hestova_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Declares the static library of one subsystem folder.
function(hestova_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC hestova_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_precompile_headers(${name} REUSE_FROM hestova_pch)
endfunction()

# hestova_tests(<name> SOURCES ... LIBS ...)
# One test binary per subsystem, run through CTest.
function(hestova_tests name)
  if(NOT HESTOVA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} hestova_testsupport GTest::gtest GTest::gmock)
  hestova_test_pch()
  target_precompile_headers(${name} REUSE_FROM hestova_test_pch)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
