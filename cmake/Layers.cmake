# The program's libraries in layer order, lowest first. A library may reach only
# libraries listed before it; a library declared WIDGET_FREE, and every library
# under core/ but core_ui, may reach neither Qt Widgets nor core_ui; a frame
# library links only libraries of the frame folders. Links are
# checked at the end of the configuration (cmake/LayerCheck.cmake), includes by
# cmake/CheckIncludes.cmake (CTest include_check), the built libraries' symbols by
# cmake/CheckSymbols.py (CTest symbol_check). Each top folder is one band: its
# libraries follow one another here.
set(HESTOVA_LAYERS
  # Each top folder is one contiguous run, lowest first; inside a run, each library
  # after what it links.
  # foundation: the widget-free base, the workbooks, then message boxes, window bases and controls
  core core_workbook core_ui
  # the program framework
  framework_recordcycle framework_login framework_maintenance framework_recordforms framework_output
  framework_users framework_params framework_printing
  # reports: the report engines and print destinations, the report window bases, the report windows
  reports_engine reports_forms reports_windows
  # items: parties, the item master, colour x size, labels, the mass tools, and their windows
  items_parties items_master items_variants items_labels items_masstools items_forms items_maps items_massforms
  # documents: the model, the line imports, the windows
  documents_model documents_import documents_forms
  # devices: the device framework, the fiscal and peripheral drivers, the handheld links and the
  # store-terminal drivers over them
  devices devices_holders devices_jobs devices_station devices_scales devices_terminals devices_cashregisters
  drivers_fiscal_testdevice drivers_fiscal_micrelec drivers_fiscal_letter drivers_fiscal_camel drivers_fiscal_star
  drivers_fiscal_sarema drivers_fiscal_serial drivers_fiscal_platopos drivers_fiscal_batch drivers_fiscal_other
  drivers_peripherals drivers_fiscal_ibm drivers_peripherals_modems drivers_peripherals_forms
  drivers_peripherals_advertiser devices_links drivers_peripherals_terminals drivers_peripherals_terminals_forms
  # the sales engine, its set-up, services and windows
  pos_engine pos_setup pos_services pos_window
  # print forms and labels
  printforms_engine printforms_labels
  # store and branch exchange: the replication engine and the store server (widget-free), then their windows
  exchange_replication exchange_storeserver
  exchange_forms exchange_branches exchange_storeforms exchange_storedesk
  # the tax platform: myDATA and the e-invoicing providers (widget-free), then their windows
  tax_mydata tax_providers tax_forms
  # ERP connectors: the ODBC layer, the connector base, the staging link, the file connectors and the
  # waiter-terminal server (widget-free), then their windows, the general-ledger export and the Smile jobs
  connectors_odbc connectors_erp connectors_staging connectors_files connectors_waiter connectors_forms
  connectors_gl connectors_smile connectors_imports connectors_importforms
  # partner exchange: supplier ordering, the e-shop link, supplier price lists and offers, the OK Markets
  # bridge, the cloud receipt upload and the ZUV bridge (widget-free), then their windows
  partners_ordering partners_eshop partners_supplierdata partners_okmarkets
  partners_cloud partners_zuv partners_forms
  # the program's top: the main window, then the composition root that wires every subsystem into it
  shell_mainwindow shell)
set(HESTOVA_UI_LIBRARY core_ui)
set(HESTOVA_FOUNDATION_FOLDER core)
# The main window is the frame every subsystem's windows open in: it links the
# foundation and the framework only, and reaches the business subsystems through
# the registries and hooks the composition root (shell/ProgramComposition.cpp) fills.
set(HESTOVA_FRAME_LIBRARIES shell_mainwindow)
set(HESTOVA_FRAME_FOLDERS core framework)
# The executable: no library may need a symbol that only it defines.
set(HESTOVA_PROGRAM hestova_program)

# Includes of a library above that the include check lets pass, as
# "<including file>:<included header>" from the source root.
set(HESTOVA_INCLUDE_EXCEPTIONS)

# The names a library may link that are no target: libraries of the system that
# come by bare name. Any other link item is a target or the absolute path of a
# library outside the source and build trees (find_library).
set(HESTOVA_SYSTEM_LIBRARIES dl m pthread rt)

include(${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake)
