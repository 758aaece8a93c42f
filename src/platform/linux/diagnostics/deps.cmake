# Norv's log goes to the systemd journal with structured fields.
target_link_libraries(${NORV_PLATFORM_TARGET} PRIVATE PkgConfig::SYSTEMD)
