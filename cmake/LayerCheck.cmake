# The layer check: the functions behind cmake/Layers.cmake. They read the layer
# list and its widget rule from the variables the including file sets:
#   HESTOVA_LAYERS             every library, lowest first
#   HESTOVA_UI_LIBRARY         the library that brings Qt Widgets to the windows
#   HESTOVA_FOUNDATION_FOLDER  the folder where no library but HESTOVA_UI_LIBRARY reaches Qt Widgets
#   HESTOVA_INCLUDE_EXCEPTIONS includes the include check lets pass ("<file>:<header>")
#   HESTOVA_SYSTEM_LIBRARIES   the bare names a library may link that are no target
#   HESTOVA_FRAME_LIBRARIES    libraries that may link only libraries of HESTOVA_FRAME_FOLDERS
#   HESTOVA_FRAME_FOLDERS      the top folders a frame library may link
#   HESTOVA_PROGRAM            the executable whose own symbols no library may need
# Links, bands and what each library is built from are checked at configure
# time; includes by cmake/CheckIncludes.cmake (CTest include_check) over the map
# hestova_check_layers() writes into the build folder, and the built libraries'
# symbols by cmake/CheckSymbols.py (CTest symbol_check) over the list it writes
# beside it.

# hestova_layer_test(<target>)
# Puts a test binary under the check: it compiles only files of its tests folder
# (and generated ones); another folder's code it links, from the library that
# owns it, so that the code is checked where it lives.
function(hestova_layer_test name)
  set_property(GLOBAL APPEND PROPERTY HESTOVA_TEST_TARGETS ${name})
endfunction()

# _hestova_check_test_sources(<test>)
# Stops the configuration when the test binary compiles a file outside its tests
# folder: the folder that declares it when that is a tests/ folder or lies in one,
# else the tests/ folder inside it. A binary declared beside a library's files, or
# at a top folder such as pos/, would otherwise reach every file below that folder.
function(_hestova_check_test_sources test)
  get_target_property(source_dir ${test} SOURCE_DIR)
  get_target_property(sources ${test} SOURCES)
  file(RELATIVE_PATH declared "${PROJECT_SOURCE_DIR}" "${source_dir}")
  if("/${declared}/" MATCHES "/tests/")
    set(tests_dir "${source_dir}")
  else()
    set(tests_dir "${source_dir}/tests")
  endif()
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    _hestova_in_tree(inside "${path}")
    string(FIND "${path}/" "${PROJECT_BINARY_DIR}/" in_build)
    string(FIND "${path}/" "${tests_dir}/" in_own)
    if(inside AND NOT in_build EQUAL 0 AND NOT in_own EQUAL 0)
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
      file(RELATIVE_PATH own "${PROJECT_SOURCE_DIR}" "${tests_dir}")
      message(FATAL_ERROR "Layer check: the test ${test} of ${declared}/ compiles ${relative}, outside its tests \
folder ${own}/; link the library that owns it instead (layers: cmake/Layers.cmake)")
    endif()
  endforeach()
endfunction()

# hestova_layer_library(<name> [WIDGET_FREE])
# Puts a declared library under the layer check; WIDGET_FREE becomes the target
# property HESTOVA_WIDGET_FREE.
function(hestova_layer_library name)
  cmake_parse_arguments(ARG "WIDGET_FREE" "" "" ${ARGN})
  set_target_properties(${name} PROPERTIES HESTOVA_WIDGET_FREE ${ARG_WIDGET_FREE})
  set_property(GLOBAL APPEND PROPERTY HESTOVA_LIBRARIES ${name})
endfunction()

# _hestova_unwrap(<out> <expression> <mode>)
# The names a link item can bring once its generator expressions are unwrapped,
# innermost first. Every condition counts as true, so that a link hidden behind
# a configuration or a build interface still counts. In LINK mode so does
# $<LINK_ONLY:..>; in USAGE mode (what a consumer compiles with) it brings nothing.
function(_hestova_unwrap out expression mode)
  set(text "${expression}")
  while(text MATCHES "\\$<([^$<>]*)>")
    set(whole "${CMAKE_MATCH_0}")
    set(inner "${CMAKE_MATCH_1}")
    set(value 1)
    if(inner MATCHES "^([A-Za-z0-9_-]+):(.*)$")
      set(name "${CMAKE_MATCH_1}")
      set(arguments "${CMAKE_MATCH_2}")
      if(name STREQUAL "LINK_ONLY" AND mode STREQUAL "USAGE")
        set(value "")
      elseif(name MATCHES "^(1|BUILD_INTERFACE|BUILD_LOCAL_INTERFACE|LINK_ONLY|COMPILE_ONLY|TARGET_NAME|TARGET_FILE|TARGET_LINKER_FILE|GENEX_EVAL)$")
        set(value "${arguments}")
      elseif(name MATCHES "^(0|INSTALL_INTERFACE)$")
        set(value "")
      elseif(name MATCHES "^(IF|LINK_LIBRARY|LINK_GROUP)$")
        # $<IF:condition,a,b> may bring either; the first argument of the
        # others is a feature, the rest are libraries.
        string(REGEX REPLACE "^[^,]*," "" value "${arguments}")
        string(REPLACE "," ";" value "${value}")
      endif()
    elseif(inner STREQUAL "SEMICOLON")
      set(value ";")
    elseif(inner MATCHES "^(ANGLE-R|COMMA)$")
      set(value "")
    endif()
    string(REPLACE "${whole}" "${value}" text "${text}")
  endwhile()
  set(names)
  foreach(name IN LISTS text)
    string(STRIP "${name}" name)
    # "::@..." marks where a link was added from another folder.
    if(NOT name STREQUAL "" AND NOT name MATCHES "^([01]|::@.*)$")
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# _hestova_links(<out> <target> <mode> <property>...)
# The names the target links through the given link properties, unwrapped in
# <mode> (see _hestova_unwrap).
function(_hestova_links out target mode)
  set(names)
  foreach(property IN LISTS ARGN)
    get_target_property(items ${target} ${property})
    if(NOT items)
      continue()
    endif()
    # A ';' inside a generator expression splits it over list items: join the
    # pieces again until the expression closes.
    set(pending "")
    foreach(item IN LISTS items)
      string(APPEND pending "${item}")
      string(REGEX MATCHALL "\\$<" opened "${pending}")
      string(REGEX MATCHALL ">" closed "${pending}")
      list(LENGTH opened opened)
      list(LENGTH closed closed)
      if(opened GREATER closed)
        string(APPEND pending ";")
        continue()
      endif()
      _hestova_unwrap(unwrapped "${pending}" ${mode})
      list(APPEND names ${unwrapped})
      set(pending "")
    endforeach()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# _hestova_reach(<out> <library> <mode>)
# In LINK mode, everything the library reaches: what it links or hands on to
# link, and what those targets bring on, followed through every target that is
# not a declared library (a helper INTERFACE target, an imported Qt library). A
# declared library ends the path: its own links are checked on their own.
# In USAGE mode, what the library compiles with: what it links, followed through
# every target's usage requirements, declared libraries too. For each name in
# <out>, <out>_VIA holds the targets on the way, joined by " -> " ("-" when direct).
function(_hestova_reach out library mode)
  get_property(libraries GLOBAL PROPERTY HESTOVA_LIBRARIES)
  if(mode STREQUAL "USAGE")
    _hestova_links(queue ${library} LINK LINK_LIBRARIES)
  else()
    _hestova_links(queue ${library} LINK LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
  endif()
  foreach(name IN LISTS queue)
    string(MAKE_C_IDENTIFIER "${name}" key)
    set(via_${key} -)
  endforeach()
  set(reached)
  set(reached_via)
  while(queue)
    list(POP_FRONT queue name)
    string(MAKE_C_IDENTIFIER "${name}" key)
    set(via "${via_${key}}")
    if(TARGET ${name})
      get_target_property(aliased ${name} ALIASED_TARGET)
      if(aliased)
        set(name ${aliased})
      endif()
    endif()
    if(name IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${name})
    list(APPEND reached_via "${via}")
    if(TARGET ${name} AND NOT name STREQUAL library AND (mode STREQUAL "USAGE" OR NOT name IN_LIST libraries))
      if(via STREQUAL "-")
        set(onward "${name}")
      else()
        set(onward "${via} -> ${name}")
      endif()
      _hestova_links(brought ${name} ${mode} INTERFACE_LINK_LIBRARIES)
      foreach(next IN LISTS brought)
        string(MAKE_C_IDENTIFIER "${next}" key)
        if(NOT DEFINED via_${key})
          set(via_${key} "${onward}")
        endif()
        list(APPEND queue ${next})
      endforeach()
    endif()
  endwhile()
  set(${out} "${reached}" PARENT_SCOPE)
  set(${out}_VIA "${reached_via}" PARENT_SCOPE)
endfunction()

# _hestova_layer_breach(<library> <what>)
# Stops the configuration at a breach of the layers.
function(_hestova_layer_breach library what)
  message(FATAL_ERROR "Layer check: ${library} ${what} (layers: cmake/Layers.cmake)")
endfunction()

# _hestova_library_files(<files> <folders> <library>)
# The library's source files and their folders, relative to the source root;
# generated sources in the build folder are left out.
function(_hestova_library_files files_out folders_out library)
  get_target_property(source_dir ${library} SOURCE_DIR)
  get_target_property(sources ${library} SOURCES)
  set(files)
  set(folders)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    string(FIND "${path}/" "${PROJECT_BINARY_DIR}/" in_build)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    if(in_build EQUAL 0 OR relative MATCHES "^\\.\\./")
      continue()
    endif()
    get_filename_component(folder "${relative}" DIRECTORY)
    list(APPEND files "${relative}")
    list(APPEND folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${files_out} "${files}" PARENT_SCOPE)
  set(${folders_out} "${folders}" PARENT_SCOPE)
endfunction()

# _hestova_top_folder(<out> <library>)
# The library's top folder: the first element of the folder that declares it
# (devices/drivers/fiscal/star declares a library of devices/).
function(_hestova_top_folder out library)
  get_target_property(source_dir ${library} SOURCE_DIR)
  file(RELATIVE_PATH defined_in "${PROJECT_SOURCE_DIR}" "${source_dir}")
  string(REGEX REPLACE "/.*" "" top "${defined_in}")
  if(top STREQUAL "")
    set(top .)
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# _hestova_check_bands(<libraries>)
# Each top folder is one band of HESTOVA_LAYERS: its libraries follow one another
# in the list with no library of another folder between them, so that no folder
# sits partly above and partly below another.
function(_hestova_check_bands libraries)
  set(current "")
  set(last "")
  set(passed)
  foreach(library IN LISTS HESTOVA_LAYERS)
    if(NOT library IN_LIST libraries)
      continue()
    endif()
    _hestova_top_folder(top ${library})
    if(NOT top STREQUAL current)
      if(top IN_LIST passed)
        _hestova_layer_breach(${library} "lies outside the band of ${top}/: ${last} of ${current}/ comes between \
${last_of_${top}} and it in HESTOVA_LAYERS")
      endif()
      list(APPEND passed "${current}")
      set(current "${top}")
    endif()
    set(last ${library})
    set(last_of_${top} ${library})
  endforeach()
endfunction()

# _hestova_in_tree(<out> <path>)
# Whether the absolute path lies in the source or the build tree.
function(_hestova_in_tree out path)
  set(inside FALSE)
  foreach(root IN ITEMS "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
    string(FIND "${path}/" "${root}/" at)
    if(at EQUAL 0)
      set(inside TRUE)
    endif()
  endforeach()
  set(${out} ${inside} PARENT_SCOPE)
endfunction()

# _hestova_check_build_inputs(<library>)
# What the library is built from, and what the helper targets it links hand on:
# no folder of the source tree on its include path but through hestova_includes
# (a header is named from the source root, and reached only as far as the
# library links its owner), no $<TARGET_OBJECTS:...> (another target's objects
# compiled in, out of sight of the link check), and no link item that is neither
# a target nor a system library (a library file by path, or a name that is no
# target, links code the link check cannot place).
function(_hestova_check_build_inputs library)
  get_property(libraries GLOBAL PROPERTY HESTOVA_LIBRARIES)
  set(queue ${library})
  set(seen)
  while(queue)
    list(POP_FRONT queue target)
    if(target IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${target})
    if(target STREQUAL library)
      set(prefixes "" INTERFACE_)
      set(through "")
    else()
      set(prefixes INTERFACE_)
      set(through " through ${target}")
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)

    if(NOT target STREQUAL "hestova_includes")
      foreach(prefix IN LISTS prefixes)
        get_target_property(folders ${target} ${prefix}INCLUDE_DIRECTORIES)
        if(NOT folders)
          continue()
        endif()
        _hestova_unwrap(folders "${folders}" USAGE)
        foreach(folder IN LISTS folders)
          get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${source_dir}")
          string(FIND "${folder}/" "${PROJECT_SOURCE_DIR}/" in_source)
          string(FIND "${folder}/" "${PROJECT_BINARY_DIR}/" in_build)
          if(in_source EQUAL 0 AND NOT in_build EQUAL 0)
            file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${folder}")
            if(relative STREQUAL "")
              set(relative .)
            endif()
            _hestova_layer_breach(${library} "adds the project folder ${relative}/ to its include path${through}; \
project headers are named from the source root through hestova_includes")
          endif()
        endforeach()
      endforeach()
    endif()

    # Qt's resource compiler hands a library its own resources as the objects of
    # <library>_resources_<n>: those are the library's own.
    foreach(prefix IN LISTS prefixes)
      foreach(property IN ITEMS SOURCES LINK_LIBRARIES)
        get_target_property(items ${target} ${prefix}${property})
        string(REGEX MATCHALL "\\$<TARGET_OBJECTS:[^>]*>" expressions "${items}")
        foreach(expression IN LISTS expressions)
          string(REGEX REPLACE "^\\$<TARGET_OBJECTS:(\\$<TARGET_NAME:)?" "" objects "${expression}")
          string(REGEX REPLACE ">$" "" objects "${objects}")
          if(NOT objects MATCHES "^${target}_resources_[0-9]+$")
            _hestova_layer_breach(${library} "builds in the objects of ${objects}${through} \
($<TARGET_OBJECTS:...>); link the library that owns them instead")
          endif()
        endforeach()
      endforeach()
    endforeach()

    if(target STREQUAL library)
      _hestova_links(linked ${target} LINK LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    else()
      _hestova_links(linked ${target} LINK INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(name IN LISTS linked)
      # A name with "::" is a target, as CMake itself insists; an imported one
      # may be visible only in the folder that found it.
      if(name MATCHES "::")
        continue()
      endif()
      if(TARGET ${name})
        get_target_property(imported ${name} IMPORTED)
        if(NOT imported AND NOT name IN_LIST libraries)
          list(APPEND queue ${name})
        endif()
        continue()
      endif()
      set(system FALSE)
      string(REGEX REPLACE "^-l" "" bare "${name}")
      if(IS_ABSOLUTE "${name}")
        _hestova_in_tree(inside "${name}")
        if(NOT inside)
          set(system TRUE)
        endif()
      elseif(bare IN_LIST HESTOVA_SYSTEM_LIBRARIES)
        set(system TRUE)
      endif()
      if(NOT system)
        _hestova_layer_breach(${library} "links ${name}${through}, which is neither a target nor a system library \
(HESTOVA_SYSTEM_LIBRARIES)")
      endif()
    endforeach()
  endwhile()
endfunction()

# _hestova_widget_free(<out> <library>)
# Whether the library may not reach Qt Widgets: declared WIDGET_FREE, or defined
# in the foundation folder or built from files there, and not the UI library.
function(_hestova_widget_free out library)
  get_target_property(widget_free ${library} HESTOVA_WIDGET_FREE)
  get_target_property(source_dir ${library} SOURCE_DIR)
  file(RELATIVE_PATH defined_in "${PROJECT_SOURCE_DIR}" "${source_dir}")
  _hestova_library_files(files folders ${library})
  set(foundation "${HESTOVA_FOUNDATION_FOLDER}")
  foreach(folder IN LISTS defined_in folders)
    if((folder STREQUAL foundation OR folder MATCHES "^${foundation}/")
       AND NOT library STREQUAL HESTOVA_UI_LIBRARY)
      set(widget_free ON)
    endif()
  endforeach()
  if(widget_free)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# hestova_check_layers()
# Runs at the end of the configuration over every declared library and stops it
# at the first breach: a library with no place in HESTOVA_LAYERS, one outside the
# band of its top folder, one that reaches a library not below it, one that may
# not reach Qt Widgets (declared WIDGET_FREE, or in the foundation folder and not
# the UI library) but links it or the UI library, or compiles with it because a
# library it links hands it on, one whose include path, sources or link items
# step around the check (_hestova_check_build_inputs), a frame library that links
# outside the frame folders, and a test binary that compiles a file outside its
# tests folder.
# Then writes the map of the include check, <build>/HestovaLayers.cmake, and the
# list of the symbol check, <build>/HestovaLibraries.txt.
function(hestova_check_layers)
  get_property(libraries GLOBAL PROPERTY HESTOVA_LIBRARIES)
  foreach(library IN LISTS libraries)
    list(FIND HESTOVA_LAYERS ${library} own)
    if(own LESS 0)
      _hestova_layer_breach(${library} "has no place in HESTOVA_LAYERS")
    endif()
  endforeach()
  _hestova_check_bands("${libraries}")
  foreach(library IN LISTS libraries)
    list(FIND HESTOVA_LAYERS ${library} own)
    _hestova_check_build_inputs(${library})
    _hestova_widget_free(widget_free ${library})

    # What it links, directly or through helpers, must lie below it; neither that
    # nor what it compiles with may bring Qt Widgets to a widget-free library.
    _hestova_reach(linked ${library} LINK)
    set(reached ${linked})
    set(reached_via ${linked_VIA})
    if(widget_free)
      _hestova_reach(used ${library} USAGE)
      list(APPEND reached ${used})
      list(APPEND reached_via ${used_VIA})
    endif()
    foreach(name via IN ZIP_LISTS reached reached_via)
      if(via STREQUAL "-")
        set(through "")
      else()
        set(through " through ${via}")
      endif()
      if(name IN_LIST linked AND name IN_LIST libraries)
        list(FIND HESTOVA_LAYERS ${name} other)
        if(other GREATER_EQUAL own)
          _hestova_layer_breach(${library} "links ${name}${through}, which is not below it in HESTOVA_LAYERS")
        endif()
      endif()
      if(widget_free AND (name MATCHES "^Qt[0-9]*::Widgets$" OR name STREQUAL HESTOVA_UI_LIBRARY))
        _hestova_layer_breach(${library} "must stay free of Qt Widgets but reaches ${name}${through}")
      endif()
      if(library IN_LIST HESTOVA_FRAME_LIBRARIES AND name IN_LIST linked AND name IN_LIST libraries)
        _hestova_top_folder(top ${name})
        if(NOT top IN_LIST HESTOVA_FRAME_FOLDERS)
          string(REPLACE ";" "/, " frame_folders "${HESTOVA_FRAME_FOLDERS}")
          _hestova_layer_breach(${library} "links ${name}${through} of ${top}/, but links only libraries of \
${frame_folders}/ (HESTOVA_FRAME_FOLDERS)")
        endif()
      endif()
    endforeach()
  endforeach()
  get_property(tests GLOBAL PROPERTY HESTOVA_TEST_TARGETS)
  foreach(test IN LISTS tests)
    _hestova_check_test_sources(${test})
  endforeach()
  _hestova_write_layer_map("${libraries}")
endfunction()

# _hestova_write_layer_map(<libraries>)
# The include check's map: each library in layer order with its layer index and
# the source files and folders it is built from.
function(_hestova_write_layer_map libraries)
  set(ordered)
  foreach(library IN LISTS HESTOVA_LAYERS)
    if(library IN_LIST libraries)
      list(APPEND ordered ${library})
    endif()
  endforeach()
  set(map "# Written by hestova_check_layers() for cmake/CheckIncludes.cmake.\n")
  string(APPEND map "set(HESTOVA_SOURCE_DIR [==[${PROJECT_SOURCE_DIR}]==])\n")
  string(APPEND map "set(HESTOVA_LIBRARIES ${ordered})\n")
  string(APPEND map "set(HESTOVA_INCLUDE_EXCEPTIONS [==[${HESTOVA_INCLUDE_EXCEPTIONS}]==])\n")
  string(APPEND map "set(HESTOVA_UI_LIBRARY ${HESTOVA_UI_LIBRARY})\n")
  foreach(library IN LISTS ordered)
    list(FIND HESTOVA_LAYERS ${library} index)
    _hestova_library_files(files folders ${library})
    _hestova_widget_free(widget_free ${library})
    string(APPEND map "set(HESTOVA_LAYER_${library} ${index})\n")
    string(APPEND map "set(HESTOVA_WIDGET_FREE_${library} ${widget_free})\n")
    string(APPEND map "set(HESTOVA_FOLDERS_${library} [==[${folders}]==])\n")
    string(APPEND map "set(HESTOVA_SOURCES_${library} [==[${files}]==])\n")
  endforeach()
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/HestovaLayers.cmake" CONTENT "${map}" @ONLY)
  # The symbol check's list: the source and build roots, the program's file, then
  # one library a line with its layer index, name, built file and folders (";"
  # between them).
  set(table "source\t${PROJECT_SOURCE_DIR}\nbuild\t${PROJECT_BINARY_DIR}\n")
  if(HESTOVA_PROGRAM AND TARGET ${HESTOVA_PROGRAM})
    string(APPEND table "program\t$<TARGET_FILE:${HESTOVA_PROGRAM}>\n")
  endif()
  foreach(library IN LISTS ordered)
    list(FIND HESTOVA_LAYERS ${library} index)
    _hestova_library_files(files folders ${library})
    string(REPLACE ";" "$<SEMICOLON>" folders "${folders}")
    string(APPEND table "library\t${index}\t${library}\t$<TARGET_FILE:${library}>\t${folders}\n")
  endforeach()
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/HestovaLibraries.txt" CONTENT "${table}")
endfunction()
