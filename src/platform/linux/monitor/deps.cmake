# The monitor posts desktop notifications over the session bus, and finds its helper programs
# in the build tree when it runs from there.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE Qt6::DBus)
target_compile_definitions(${NORV_PLATFORM_TARGET} PRIVATE NORV_BUILD_TOOLS_DIR="${CMAKE_BINARY_DIR}/src/tools")
# Process names through the desktop-entry reader.
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC norv_platform_common)
