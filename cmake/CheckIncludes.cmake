cmake_minimum_required(VERSION 3.25)

# The include half of the layer check:
#   cmake -DHESTOVA_LAYER_MAP=<build>/HestovaLayers.cmake -P cmake/CheckIncludes.cmake
# Every file of a library (its sources, and the headers in its folders) may
# include project headers of its own library and of libraries below it only.
# A header counts as the library's whose sources share its folder; a header in a
# folder of no library (tests, test support, the program's top) is for nobody's
# library. Includes are resolved as the compiler does: "x.h" from the file's own
# folder first, then <x/y.h> and "x/y.h" from the source root; what resolves to
# no file there (Qt, the standard library, generated files) is not a project
# header. Tests are not checked: they include what their test binary links.
# A widget-free library includes no header of Qt's window modules by its module
# path (<QtWidgets/...>, <QtPrintSupport/...>, <QtCharts/...>): Qt Core's include
# path reaches them although the library does not link them. Nor does it include
# a header of the UI library (HESTOVA_UI_LIBRARY), even one that needs no widget:
# what a widget-free library shares with the windows lies in the widget-free core.
# CTest runs this as include_check; scripts/test runs it too, right after the build.
# The map is written at configure time by hestova_check_layers(); exceptions are
# HESTOVA_INCLUDE_EXCEPTIONS in cmake/Layers.cmake.
if(NOT HESTOVA_LAYER_MAP OR NOT EXISTS "${HESTOVA_LAYER_MAP}")
  message(FATAL_ERROR "Include check: give -DHESTOVA_LAYER_MAP=<build>/HestovaLayers.cmake (written at configure time)")
endif()
include("${HESTOVA_LAYER_MAP}")
set(root "${HESTOVA_SOURCE_DIR}")

foreach(library IN LISTS HESTOVA_LIBRARIES)
  foreach(folder IN LISTS HESTOVA_FOLDERS_${library})
    list(APPEND owners_${folder} ${library})
  endforeach()
endforeach()

# line_of(<out> <file> <text>): the number of the first line of <file> that holds <text>.
function(line_of out file text)
  file(READ "${file}" content)
  string(FIND "${content}" "${text}" offset)
  string(SUBSTRING "${content}" 0 ${offset} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines count)
  math(EXPR count "${count} + 1")
  set(${out} ${count} PARENT_SCOPE)
endfunction()

set(breaches 0)
foreach(library IN LISTS HESTOVA_LIBRARIES)
  set(own ${HESTOVA_LAYER_${library}})
  set(files ${HESTOVA_SOURCES_${library}})
  foreach(folder IN LISTS HESTOVA_FOLDERS_${library})
    file(GLOB headers RELATIVE "${root}" "${root}/${folder}/*.h")
    list(APPEND files ${headers})
  endforeach()
  list(REMOVE_DUPLICATES files)

  foreach(file IN LISTS files)
    if(NOT EXISTS "${root}/${file}")
      continue()
    endif()
    get_filename_component(file_folder "${root}/${file}" DIRECTORY)
    file(STRINGS "${root}/${file}" directives REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    foreach(directive IN LISTS directives)
      string(REGEX MATCH "include[ \t]*([<\"])([^>\"]+)" spelled "${directive}")
      set(quoted "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(HESTOVA_WIDGET_FREE_${library} AND name MATCHES "^(QtWidgets|QtPrintSupport|QtCharts)(/|$)")
        line_of(line "${root}/${file}" "${directive}")
        message("${file}:${line}: ${library} must stay free of Qt Widgets but includes <${name}>")
        math(EXPR breaches "${breaches} + 1")
        continue()
      endif()
      set(header "")
      if(quoted STREQUAL "\"" AND EXISTS "${file_folder}/${name}")
        set(header "${file_folder}/${name}")
      elseif(EXISTS "${root}/${name}")
        set(header "${root}/${name}")
      endif()
      if(header STREQUAL "" OR IS_DIRECTORY "${header}")
        continue()
      endif()
      get_filename_component(header "${header}" ABSOLUTE)
      file(RELATIVE_PATH header "${root}" "${header}")
      if(header MATCHES "^\\.\\./")
        continue()
      endif()

      get_filename_component(header_folder "${header}" DIRECTORY)
      set(allowed FALSE)
      foreach(owner IN LISTS owners_${header_folder})
        if(HESTOVA_LAYER_${owner} LESS_EQUAL own)
          set(allowed TRUE)
        endif()
      endforeach()
      if("${file}:${header}" IN_LIST HESTOVA_INCLUDE_EXCEPTIONS)
        continue()
      endif()
      if(HESTOVA_WIDGET_FREE_${library} AND HESTOVA_UI_LIBRARY IN_LIST owners_${header_folder})
        line_of(line "${root}/${file}" "${directive}")
        message("${file}:${line}: ${library} must stay free of Qt Widgets but includes ${header} of "
                "${HESTOVA_UI_LIBRARY}")
        math(EXPR breaches "${breaches} + 1")
        continue()
      endif()
      if(allowed)
        continue()
      endif()

      if(owners_${header_folder})
        string(REPLACE ";" ", " owner_text "${owners_${header_folder}}")
        set(owner_text "of ${owner_text}, which is not below ${library} in HESTOVA_LAYERS")
      else()
        set(owner_text "in ${header_folder}/, the folder of no library")
      endif()
      line_of(line "${root}/${file}" "${directive}")
      message("${file}:${line}: ${library} includes ${header} ${owner_text}")
      math(EXPR breaches "${breaches} + 1")
    endforeach()
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "Include check: ${breaches} include(s) reach a library that is not below the including "
                      "one, or Qt Widgets or the UI library from a widget-free library (layers: cmake/Layers.cmake)")
endif()
