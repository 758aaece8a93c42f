# The desktop's colour scheme from the settings portal over QtDBus; kdeglobals is read as a file.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE Qt6::DBus PUBLIC norv_platform_common)
