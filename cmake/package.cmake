# The release: `cmake --install` puts the exe under bin/, and the package
# target (CPack) zips that with the README as
# screen2png-<version>-win64.zip at the top of the build tree.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(S2P_PACKAGE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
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
