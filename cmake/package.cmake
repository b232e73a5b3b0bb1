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
include(CPack)
