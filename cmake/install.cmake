# `cmake --install` (make install): the program, its manual page, the example sets and the
# documentation under the prefix and DESTDIR given there; the package holds the same.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# An install builds only what it installs (`make install` builds that first), not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The manual page and the changelog are installed compressed, as Debian has them; -n
# keeps the name and time out of the file, so the same text gives the same bytes.
configure_file(doc/changelog.in changelog @ONLY)
add_custom_command(
  OUTPUT zolt.1.gz changelog.gz
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/zolt.1 > zolt.1.gz
  COMMAND gzip -9n -c changelog > changelog.gz
  DEPENDS doc/zolt.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(zolt_docs ALL DEPENDS zolt.1.gz changelog.gz)

install(TARGETS zolt RUNTIME DESTINATION bin)
# Stripped (install --strip, the package), the program loses the compiler's notes as well,
# as dh_strip takes them out of a Debian package.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/zolt\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zolt.1.gz DESTINATION share/man/man1)
install(DIRECTORY examples/ DESTINATION share/zolt/examples FILES_MATCHING PATTERN "*.ZLT")
install(FILES README.md doc/spectrogram.png doc/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION share/doc/zolt)
