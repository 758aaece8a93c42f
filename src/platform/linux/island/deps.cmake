# The island reads the desktop's reduce-motion preference from the settings portal over QtDBus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE Qt6::DBus)
# The island window: XShape input/bounding regions, XFixes selection events and root properties on
# Qt's own xcb connection (reached through QtGui's native interface).
find_package(Qt6 REQUIRED COMPONENTS Gui)
pkg_check_modules(XCB_ISLAND REQUIRED IMPORTED_TARGET xcb xcb-shape xcb-xfixes)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE PkgConfig::XCB_ISLAND Qt6::Gui)
# Island data: MPRIS over QtDBus, cover images through QImageReader (a QImage crosses to the
# views, hence public), XTest media keys.
find_package(Qt6 REQUIRED COMPONENTS Gui)
pkg_check_modules(ISLANDDATA_X11 REQUIRED IMPORTED_TARGET x11 xtst)
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC Qt6::Gui PRIVATE PkgConfig::ISLANDDATA_X11)
# Island data: the sound server through libpulse's threaded main loop. Its headers only: the
# backend opens the library at run time (see PulseAudioBackend.cpp).
pkg_check_modules(ISLANDDATA_PULSE REQUIRED IMPORTED_TARGET libpulse)
target_include_directories(${NORV_PLATFORM_TARGET} PRIVATE ${ISLANDDATA_PULSE_INCLUDE_DIRS})
target_compile_options(${NORV_PLATFORM_TARGET} PRIVATE ${ISLANDDATA_PULSE_CFLAGS_OTHER})
# Island data: other applications' notifications through a libdbus monitor connection.
pkg_check_modules(ISLANDDATA_DBUS REQUIRED IMPORTED_TARGET dbus-1)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE PkgConfig::ISLANDDATA_DBUS)
# Island data: calendars through libical.
pkg_check_modules(ISLANDDATA_ICAL REQUIRED IMPORTED_TARGET libical)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE PkgConfig::ISLANDDATA_ICAL)
# Players through the MPRIS client; the default applications through the desktop-entry reader.
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC norv_mpris norv_platform_common)
