# One version, project()'s, for everything that states it: the Version
# constant that -version prints, the manifest's assembly version and the
# exe's version resource. Generated into S2P_GENERATED_DIR, which mirrors the
# source tree; s2p_target_defaults puts it on every target's include path.
set(S2P_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

configure_file(${PROJECT_SOURCE_DIR}/version/version.h.in ${S2P_GENERATED_DIR}/version/version.h
               @ONLY)

if(WIN32)
  # Windows versions have four parts; the fourth is always 0 here.
  set(S2P_VERSION_QUAD
      "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(S2P_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(S2P_MANIFEST ${S2P_GENERATED_DIR}/main/screen2png.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/main/screen2png.manifest.in ${S2P_MANIFEST} @ONLY)
  # The manifest alone (the exe and the test programs that must behave like
  # it) and the version resource (the exe only).
  set(S2P_MANIFEST_RC ${S2P_GENERATED_DIR}/main/manifest.rc)
  configure_file(${PROJECT_SOURCE_DIR}/main/manifest.rc.in ${S2P_MANIFEST_RC} @ONLY)
  set(S2P_VERSION_RC ${S2P_GENERATED_DIR}/main/version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/main/version.rc.in ${S2P_VERSION_RC} @ONLY)
endif()
