# Global shortcuts: X key grabs on Norv's own xcb connection, and the desktop portal over QtDBus.
pkg_check_modules(XCB_SHORTCUTS REQUIRED IMPORTED_TARGET xcb xcb-keysyms)
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC PkgConfig::XCB_SHORTCUTS Qt6::DBus)
