# `make deb`: the Debian package zolt_VERSION_ARCH.deb, made by CPack from the install
# rules, under /usr, with the program stripped and Depends found from its libraries.

option(ZOLT_DEBIAN_PACKAGE "The build is the Debian package's (scripts/build-deb)" OFF)
if(ZOLT_DEBIAN_PACKAGE)
  # lintian's word for what only the package holds.
  install(FILES doc/lintian-overrides DESTINATION share/lintian/overrides RENAME zolt)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "zolt developers <zolt@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zolt.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tone generator for the text terminal")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "zolt plays square-wave tones of chosen frequencies through the sound card for
as many minutes as asked, from a numbered menu on an 80x25 yellow-on-blue text
screen worked from the keyboard: a list typed in, optionally swept around each
frequency, a sweep over a range, and stored sets of frequencies, plain text
files in the current folder, played tone by tone or as bursts of one length.")
# Only the package is made here; the sources are in git.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
