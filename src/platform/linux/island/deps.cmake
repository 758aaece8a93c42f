# The island reads the desktop's reduce-motion preference from the settings portal over QtDBus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(norv_platform PRIVATE Qt6::DBus)
