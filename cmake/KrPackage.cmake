# The Debian package: `cpack -G DEB` in the build folder writes
# tessera-suite_<version>_amd64.deb. The package installs to /usr with the settings in
# /etc/tessera; the files that name paths are filled in for /usr when cpack installs (see
# packaging/InstallConfigured.cmake), hence the DESTDIR install.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessera-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TESSERA suite maintainers <tessera-suite@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "TESSERA companion suite: process-data server, drivers, tools and services")
set(CPACK_PACKAGE_DESCRIPTION
    "The process-data server nexad with its client library and the nexa command, the drivers\
 Cellbridge, Busgate and Teletyper, the watchers Mainsguard, Cpuwatch and Wirestat, the\
 converters and inspectors, the simulators, manual pages and systemd units.")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The maintainer scripts run systemd-sysusers and systemd-tmpfiles.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd")

# Every file in /etc/tessera is the operator's to edit: dpkg keeps the changes on upgrade.
set(kr_conffiles "/etc/tessera/plant.do\n/etc/tessera/linkcore.conf\n")
file(GLOB kr_setting_templates RELATIVE ${CMAKE_SOURCE_DIR}/packaging/etc
     ${CMAKE_SOURCE_DIR}/packaging/etc/*.in)
foreach(template IN LISTS kr_setting_templates)
    string(REGEX REPLACE "\\.in$" "" setting ${template})
    string(APPEND kr_conffiles "/etc/tessera/${setting}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/debian/conffiles "${kr_conffiles}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/debian/conffiles
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
