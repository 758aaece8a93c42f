# The input lock reads and grabs evdev devices and re-emits through uinput with libevdev.
pkg_check_modules(LIBEVDEV REQUIRED IMPORTED_TARGET libevdev)
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC PkgConfig::LIBEVDEV)
