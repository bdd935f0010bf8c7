# The manual page without groff's warnings; an install into a staging folder; a packager's
# build (Release, no GoogleTest) that installs every part; the package.

add_test(NAME ManPage.FormatsWithoutWarnings
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/man_page_test.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/doc/zolt.1)
add_test(NAME Install.PutsEveryPartInItsPlace
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/install_test.sh
                 ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
# The last two build the program again, as a packager and as make deb do; built with the
# sanitizers, the program is no packager's, so they are left to the plain build.
if(NOT ZOLT_SANITIZE)
  add_test(NAME Install.WithoutGoogleTestInAReleaseBuild
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/plain_build_test.sh
                   ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(Install.WithoutGoogleTestInAReleaseBuild PROPERTIES TIMEOUT 600)
  add_test(NAME Package.DebianPackage
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/package_test.sh
                   ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_VERSION})
  # Exit status 77: lintian is not installed, and the test says so.
  set_tests_properties(Package.DebianPackage PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
