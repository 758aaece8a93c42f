# The monitor posts desktop notifications over the session bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE Qt6::DBus)
# Process names through the desktop-entry reader.
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC norv_platform_common)
