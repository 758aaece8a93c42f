# Window-manager hints Qt has no flag for (every desktop, out of the taskbar), written on Qt's
# own xcb connection.
find_package(Qt6 REQUIRED COMPONENTS Gui)
pkg_check_modules(XCB_COMMON REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE PkgConfig::XCB_COMMON Qt6::Gui)
