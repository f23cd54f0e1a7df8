# The program's libraries in layer order, lowest first. A library may link only
# libraries listed before it, and nothing under core/ but core_ui links Qt
# Widgets. hestova_check_layers() runs at the end of the configuration over every
# library that hestova_library() declared and stops it at the first breach.
set(HESTOVA_LAYERS
  # foundation: the widget-free base, then message boxes, window bases and controls
  core core_ui
  # the program framework
  framework_recordcycle framework_login framework_recordforms framework_maintenance framework_output
  framework_users framework_params framework_printing
  # report engines, printers and the A4 page
  reports
  # business subsystems, engines and drivers
  items items_forms documents documents_forms devices devices_holders devices_jobs
  devices_station devices_scales devices_terminals printforms_engine devices_cashregisters reports_forms
  reports_windows pos pos_setup pos_services pos_window printforms_labels drivers_fiscal_micrelec drivers_fiscal_testdevice
  # the program's top
  shell_mainwindow)

function(hestova_check_layers)
  get_property(libraries GLOBAL PROPERTY HESTOVA_LIBRARIES)
  foreach(library IN LISTS libraries)
    list(FIND HESTOVA_LAYERS ${library} own)
    if(own LESS 0)
      message(FATAL_ERROR "Library ${library} has no place in HESTOVA_LAYERS (cmake/Layers.cmake)")
    endif()
    get_target_property(source_dir ${library} SOURCE_DIR)
    string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/core/" under_core)
    get_target_property(linked ${library} LINK_LIBRARIES)
    if(NOT linked)
      set(linked)
    endif()
    foreach(item IN LISTS linked)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(item STREQUAL "Qt6::Widgets" AND under_core EQUAL 0 AND NOT library STREQUAL "core_ui")
        message(FATAL_ERROR "${library} is under core/ and links Qt Widgets: only core_ui may")
      endif()
      if(item IN_LIST libraries)
        list(FIND HESTOVA_LAYERS ${item} other)
        if(other GREATER_EQUAL own)
          message(FATAL_ERROR "${library} links ${item}, which is not below it in HESTOVA_LAYERS")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
