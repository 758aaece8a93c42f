# The input-access check classes devices by the same tests the input lock uses.
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC norv_platform_devicecontrol)
# The help page is found relative to the program (InstalledFiles).
target_link_libraries(${NORV_PLATFORM_TARGET} PUBLIC norv_platform_common)
