# The release: `cmake --install` puts the exe and the user's README.txt side
# by side, and the package target (CPack) zips the two as
# screen2png-<version>-win64.zip at the top of the build tree. The
# repository's README.md is the developers' and stays out of it.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(S2P_PACKAGE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)

# Named with this version and zip, and with Windows' line ends, which every
# Notepad shows as lines (the ones before Windows 10's of 2018 show no other).
configure_file(${PROJECT_SOURCE_DIR}/release/README.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
set(CPACK_PACKAGE_FILE_NAME ${S2P_PACKAGE_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Takes a screenshot of the primary display and writes it as a PNG file")
# The zip unpacks into one folder named like it.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# screen2png-<version>-win64.zip.sha256 beside the zip, as sha256sum writes it.
set(CPACK_PACKAGE_CHECKSUM SHA256)

# The same zip from every clean build of a commit: its files' times are the
# commit's (package_time.cmake, read by cpack), and nothing else in it
# depends on the machine but the folders' permissions, which are fixed here.
set(CPACK_S2P_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_time.cmake)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
