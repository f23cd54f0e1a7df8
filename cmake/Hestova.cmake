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
add_library(hestova_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(hestova_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets hestova_options)
target_precompile_headers(hestova_pch PRIVATE
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
  <QtCore/QDateTime> <QtCore/QObject> <QtWidgets/QWidget> <memory> <vector> <string>)
set_target_properties(hestova_pch PROPERTIES AUTOMOC OFF)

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
  target_precompile_headers(${name} REUSE_FROM hestova_pch)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
