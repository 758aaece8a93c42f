# Window-manager hints Qt has no flag for (every desktop, out of the taskbar), written on Qt's
# own xcb connection.
find_package(Qt6 REQUIRED COMPONENTS Gui)
pkg_check_modules(XCB_COMMON REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE PkgConfig::XCB_COMMON Qt6::Gui)
# Desktop entries and mimeapps.list through GLib's key-file reader (GLib is already in the
# process through Qt's event loop).
pkg_check_modules(COMMON_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE PkgConfig::COMMON_GLIB)
# The settings portal's reads and change signal, shared by the desktop-preference watchers.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC Qt6::DBus)
