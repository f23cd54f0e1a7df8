# The layer check's own test (CTest runs it; see the top CMakeLists.txt):
#   cmake -DHESTOVA_SOURCE_DIR=<source root> -DWORK_DIR=<scratch folder>
#         [-DGENERATOR=<generator>] [-DCXX_COMPILER=<compiler>] -P cmake/tests/LayerCheckTest.cmake
# Builds a small project of five libraries (core, core_ui, mid, low, high) on the
# project's cmake/LayerCheck.cmake, adds one breach per case, and expects the
# configuration or cmake/CheckIncludes.cmake to stop with the breach's message;
# the clean case must pass both. Nothing is compiled: each case only configures,
# in one build folder, so the compiler is looked for once.
cmake_minimum_required(VERSION 3.25)
foreach(required HESTOVA_SOURCE_DIR WORK_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "Give -D${required}=...")
  endif()
endforeach()
set(source "${WORK_DIR}/source")
set(build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")
set(configure_arguments -S "${source}" -B "${build}")
if(GENERATOR)
  list(APPEND configure_arguments -G "${GENERATOR}")
endif()
if(CXX_COMPILER)
  list(APPEND configure_arguments "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()

# The clean project: core (widget-free) <- core_ui (Qt Widgets) <- mid (links
# core_ui privately) <- low (widget-free) <- high, each including only its own
# headers and those below.
function(write_clean_project)
  file(REMOVE_RECURSE "${source}")
  file(WRITE "${source}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(LayerCheckCase LANGUAGES CXX)
set(HESTOVA_LAYERS core core_ui mid low high)
set(HESTOVA_UI_LIBRARY core_ui)
set(HESTOVA_FOUNDATION_FOLDER core)
set(HESTOVA_INCLUDE_EXCEPTIONS)
include([==[${HESTOVA_SOURCE_DIR}/cmake/LayerCheck.cmake]==])
add_library(Qt6::Widgets INTERFACE IMPORTED)
# Each library is declared in a folder of its own under its files' folder, as a
# subsystem's CMakeLists.txt declares it: the band check reads that folder.
function(fake_library name folder)
  file(WRITE \${CMAKE_CURRENT_SOURCE_DIR}/\${folder}/declare_\${name}/CMakeLists.txt
\"add_library(\${name} STATIC ../\${name}.cpp)
hestova_layer_library(\${name} \${ARGN})
\")
  add_subdirectory(\${folder}/declare_\${name})
endfunction()
fake_library(core core WIDGET_FREE)
fake_library(core_ui core/ui)
target_link_libraries(core_ui PUBLIC core Qt6::Widgets)
fake_library(mid mid)
target_link_libraries(mid PRIVATE core_ui)
fake_library(low low WIDGET_FREE)
target_link_libraries(low PRIVATE $<BUILD_INTERFACE:core> mid)
fake_library(high high)
target_link_libraries(high PUBLIC low PRIVATE core_ui)
include(breach.cmake)
hestova_check_layers()
")
  file(WRITE "${source}/breach.cmake" "")
  file(WRITE "${source}/core/core.h" "#pragma once\n#include <vector>\n")
  file(WRITE "${source}/core/core.cpp" "#include \"core.h\"\n")
  file(WRITE "${source}/core/ui/core_ui.h" "#pragma once\n#include <QtWidgets/QWidget>\n#include <core/core.h>\n")
  file(WRITE "${source}/core/ui/core_ui.cpp" "#include \"core_ui.h\"\n")
  file(WRITE "${source}/mid/mid.cpp" "#include <core/ui/core_ui.h>\n")
  file(WRITE "${source}/low/low.h" "#pragma once\n#include \"../core/core.h\"\n")
  file(WRITE "${source}/low/low.cpp" "#include \"low.h\"\n#include <core/core.h>\n")
  file(WRITE "${source}/high/high.h" "#pragma once\n#include <low/low.h>\n")
  file(WRITE "${source}/high/high.cpp" "#include \"high.h\"\n#include <core/ui/core_ui.h>\n")
  file(WRITE "${source}/tests/fixture.h" "#pragma once\n#include <high/high.h>\n")
endfunction()

set(failures 0)

# layer_case(<name> <step> <expected> <breach> [<file> <content>]...)
# <step> is "configure" (the link check must stop the configuration), "includes"
# (the configuration passes, the include check stops) or "none" (both pass).
# <breach> is CMake code run before the check; the files are written over the
# clean project. <expected> is a regular expression the stopping step's output
# (whitespace collapsed) must match.
function(layer_case name step expected breach)
  write_clean_project()
  file(WRITE "${source}/breach.cmake" "${breach}\n")
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files path content)
    file(WRITE "${source}/${path}" "${content}\n")
  endwhile()

  execute_process(COMMAND "${CMAKE_COMMAND}" ${configure_arguments}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(stopped_at "")
  if(NOT result EQUAL 0)
    set(stopped_at configure)
  else()
    execute_process(
      COMMAND "${CMAKE_COMMAND}" "-DHESTOVA_LAYER_MAP=${build}/HestovaLayers.cmake"
              -P "${HESTOVA_SOURCE_DIR}/cmake/CheckIncludes.cmake"
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      set(stopped_at includes)
    endif()
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")

  if(step STREQUAL "none")
    set(passed FALSE)
    if(stopped_at STREQUAL "")
      set(passed TRUE)
    endif()
  else()
    set(passed FALSE)
    if(stopped_at STREQUAL step AND flat MATCHES "${expected}")
      set(passed TRUE)
    endif()
  endif()
  if(passed)
    message(STATUS "ok      ${name}")
  else()
    if(step STREQUAL "none")
      set(expectation "both steps to pass")
    else()
      set(expectation "the ${step} step to stop with \"${expected}\"")
    endif()
    message("FAILED  ${name}: expected ${expectation}; stopped at: \"${stopped_at}\"; output:\n${output}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

layer_case("clean project" none "" "")

layer_case("link through generator expressions, with a ';' inside" configure
  "Layer check: low links high, which is not below it"
  [[target_link_libraries(low PRIVATE "$<BUILD_INTERFACE:core;$<$<CONFIG:Debug>:high>>")]])
layer_case("INTERFACE-only link" configure
  "Layer check: low links high, which is not below it"
  [[target_link_libraries(low INTERFACE high)]])
layer_case("link through a helper INTERFACE target" configure
  "Layer check: low links high through helper, which is not below it"
  [[add_library(helper INTERFACE)
target_link_libraries(helper INTERFACE $<LINK_ONLY:high>)
target_link_libraries(low PRIVATE helper)]])
layer_case("widget-free library reaching Qt Widgets through helpers" configure
  "Layer check: low must stay free of Qt Widgets but reaches Qt6::Widgets through gui -> widgets"
  [[add_library(widgets INTERFACE)
target_link_libraries(widgets INTERFACE Qt6::Widgets)
add_library(gui INTERFACE)
target_link_libraries(gui INTERFACE widgets)
target_link_libraries(low PUBLIC gui)]])
layer_case("widget-free library reaching the UI library" configure
  "Layer check: low must stay free of Qt Widgets but reaches core_ui"
  [[target_link_libraries(low PRIVATE $<$<CONFIG:Release>:core_ui>)]])
layer_case("widget-free library compiling with the Qt Widgets a library below hands on" configure
  "Layer check: low must stay free of Qt Widgets but reaches Qt6::Widgets through mid"
  [[target_link_libraries(mid PUBLIC Qt6::Widgets)]])
layer_case("widget-free library compiling with the UI library a library below hands on" configure
  "Layer check: low must stay free of Qt Widgets but reaches core_ui through mid"
  [[target_link_libraries(mid PUBLIC core_ui)]])
layer_case("library in the foundation folder reaching Qt Widgets" configure
  "Layer check: core_more must stay free of Qt Widgets but reaches Qt6::Widgets"
  [[list(INSERT HESTOVA_LAYERS 2 core_more)
fake_library(core_more core/more)
target_link_libraries(core_more PRIVATE Qt6::Widgets)]]
  core/more/core_more.cpp "")
layer_case("library with no place in the layers" configure
  "Layer check: stray has no place in HESTOVA_LAYERS"
  [[fake_library(stray low)]]
  low/stray.cpp "")

layer_case("library outside its top folder's band" configure
  "Layer check: low_more lies outside the band of low/: high of high/ comes between low and it in HESTOVA_LAYERS"
  [[list(APPEND HESTOVA_LAYERS low_more)
fake_library(low_more low/more)]]
  low/more/low_more.cpp "")
layer_case("library deep in a top folder, placed in another folder's band" configure
  "Layer check: core_deep lies outside the band of core/: mid of mid/ comes between core_ui and it"
  [[list(INSERT HESTOVA_LAYERS 3 core_deep)
fake_library(core_deep core/ui/deep WIDGET_FREE)]]
  core/ui/deep/core_deep.cpp "")
layer_case("libraries of one folder in one run, folders in any order" none ""
  [[list(INSERT HESTOVA_LAYERS 4 low_more)
fake_library(low_more low/more)]]
  low/more/low_more.cpp "")
layer_case("project folder on a library's include path" configure
  "Layer check: low adds the project folder high/ to its include path; project headers are named from the source root"
  [[target_include_directories(low PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/high)]])
layer_case("source root on a library's include path through a helper" configure
  "Layer check: high adds the project folder ./ to its include path through paths"
  [[add_library(paths INTERFACE)
target_include_directories(paths INTERFACE $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>)
target_link_libraries(high PRIVATE paths)]])
layer_case("folder of the build tree and outside folders on the include path" none ""
  [[target_include_directories(low PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated /usr/include/firebird)]])
layer_case("objects of another target compiled in" configure
  "Layer check: low builds in the objects of high_objects"
  [[add_library(high_objects OBJECT high/high.cpp)
target_sources(low PRIVATE $<TARGET_OBJECTS:high_objects>)]])
layer_case("a library's own resources as the objects of Qt's resource target" none ""
  [[add_library(high_resources_1 OBJECT high/high.cpp)
target_sources(high PRIVATE $<TARGET_OBJECTS:$<TARGET_NAME:high_resources_1>>)]])
layer_case("library file linked by path" configure
  "Layer check: low links .*/build/libhigh.a, which is neither a target nor a system library"
  [[target_link_libraries(low PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/libhigh.a)]])
layer_case("bare name that is no target, through a helper" configure
  "Layer check: low links high_impl through helper, which is neither a target nor a system library"
  [[add_library(helper INTERFACE)
target_link_libraries(helper INTERFACE high_impl)
target_link_libraries(low PRIVATE helper)]])
layer_case("system libraries by path and by listed name" none ""
  [[set(HESTOVA_SYSTEM_LIBRARIES m)
target_link_libraries(low PRIVATE /usr/lib/x86_64-linux-gnu/libfbclient.so m -lm)]])

layer_case("frame library linking a library outside the frame folders" configure
  "Layer check: high links low of low/, but links only libraries of core/ \\(HESTOVA_FRAME_FOLDERS\\)"
  [[set(HESTOVA_FRAME_LIBRARIES high)
set(HESTOVA_FRAME_FOLDERS core)]])
layer_case("frame library reaching a library outside the frame folders through a helper" configure
  "Layer check: high links mid through helper of mid/, but links only libraries of core/, low/"
  [[set(HESTOVA_FRAME_LIBRARIES high)
set(HESTOVA_FRAME_FOLDERS core low)
add_library(helper INTERFACE)
target_link_libraries(helper INTERFACE mid)
target_link_libraries(high PRIVATE helper)]])
layer_case("frame library linking the frame folders only" none ""
  [[set(HESTOVA_FRAME_LIBRARIES high)
set(HESTOVA_FRAME_FOLDERS core low)]])

layer_case("test binary compiling another folder's file by path" configure
  "Layer check: the test high_tests of high/tests/ compiles low/low.cpp, outside its tests folder high/tests/; link \
the library"
  [[add_subdirectory(high/tests)]]
  high/tests/CMakeLists.txt "add_executable(high_tests high_test.cpp ../../low/low.cpp)\nhestova_layer_test(high_tests)"
  high/tests/high_test.cpp "#include <high/high.h>")
layer_case("test binary declared at a top folder compiling a file of its own subsystem by path" configure
  "Layer check: the test high_tests of high/ compiles high/more/high_more.cpp, outside its tests folder high/tests/"
  [[list(INSERT HESTOVA_LAYERS 5 high_more)
fake_library(high_more high/more)
add_subdirectory(high)]]
  high/CMakeLists.txt "add_executable(high_tests tests/high_test.cpp more/high_more.cpp)\nhestova_layer_test(high_tests)"
  high/tests/high_test.cpp "#include <high/high.h>"
  high/more/high_more.cpp "")
layer_case("test binary declared beside its library's files compiling one of them" configure
  "Layer check: the test high_tests of high/ compiles high/high.cpp, outside its tests folder high/tests/"
  [[add_subdirectory(high)]]
  high/CMakeLists.txt "add_executable(high_tests tests/high_test.cpp high.cpp)\nhestova_layer_test(high_tests)"
  high/tests/high_test.cpp "#include <high/high.h>")
layer_case("test binary declared at a top folder compiling its tests folder's files" none ""
  [[add_subdirectory(high)]]
  high/CMakeLists.txt "add_executable(high_tests tests/high_test.cpp tests/fixtures/rows.cpp)
hestova_layer_test(high_tests)"
  high/tests/high_test.cpp "#include <high/high.h>"
  high/tests/fixtures/rows.cpp "")
layer_case("test binary compiling its own folder's files and generated ones" none ""
  [[add_subdirectory(high/tests)]]
  high/tests/CMakeLists.txt "file(WRITE \${CMAKE_CURRENT_BINARY_DIR}/made.cpp \"\")
add_executable(high_tests high_test.cpp fixtures/rows.cpp \${CMAKE_CURRENT_BINARY_DIR}/made.cpp)
hestova_layer_test(high_tests)"
  high/tests/high_test.cpp "#include <high/high.h>"
  high/tests/fixtures/rows.cpp "")

layer_case("widget-free library including Qt Widgets by module path" includes
  "low/low.h:3: low must stay free of Qt Widgets but includes <QtWidgets/QWidget>"
  ""
  low/low.h "#pragma once\n#include <core/core.h>\n#include <QtWidgets/QWidget>")
layer_case("library in the foundation folder including Qt Print Support" includes
  "core/core.cpp:2: core must stay free of Qt Widgets but includes <QtPrintSupport/QPrinter>"
  ""
  core/core.cpp "#include \"core.h\"\n#include <QtPrintSupport/QPrinter>")
layer_case("widget-free library including Qt Charts" includes
  "low/low.cpp:2: low must stay free of Qt Widgets but includes <QtCharts>"
  ""
  low/low.cpp "#include \"low.h\"\n#include <QtCharts>")
layer_case("widget-free library including a header of the UI library that needs no widget" includes
  "low/low.cpp:2: low must stay free of Qt Widgets but includes core/ui/answers.h of core_ui"
  ""
  low/low.cpp "#include \"low.h\"\n#include <core/ui/answers.h>"
  core/ui/answers.h "#pragma once\nenum Answer { Yes = 6 };")
layer_case("window library including a header of the UI library" none ""
  ""
  mid/mid.cpp "#include <core/ui/core_ui.h>\n#include <core/ui/answers.h>"
  core/ui/answers.h "#pragma once\nenum Answer { Yes = 6 };")
layer_case("window library including Qt Widgets and Qt Charts" none ""
  ""
  high/high.cpp "#include \"high.h\"\n#include <QtWidgets/QWidget>\n#include <QtCharts/QChart>")

layer_case("source including a header of a library above" includes
  "low/low.cpp:2: low includes high/high.h of high, which is not below low in HESTOVA_LAYERS"
  ""
  low/low.cpp "#include \"low.h\"\n#include <high/high.h>")
layer_case("header including a library above by a relative path" includes
  "low/low.h:3: low includes high/high.h of high, which is not below low"
  ""
  low/low.h "#pragma once\n#include <core/core.h>\n#include \"../high/high.h\"")
layer_case("include of a library above that is a listed exception" none ""
  [[set(HESTOVA_INCLUDE_EXCEPTIONS low/low.cpp:high/high.h)]]
  low/low.cpp "#include \"low.h\"\n#include <high/high.h>")
layer_case("source including a header of no library" includes
  "core/core.cpp:2: core includes tests/fixture.h in tests/, the folder of no library"
  ""
  core/core.cpp "#include \"core.h\"\n#include \"tests/fixture.h\"")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer check case(s) failed")
endif()
