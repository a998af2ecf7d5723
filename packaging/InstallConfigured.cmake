# Runs inside `cmake --install` (and cpack): CMAKE_INSTALL_PREFIX is the prefix installed to, and
# file(INSTALL) puts DESTDIR in front of every destination.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(KR_SYSCONFDIR "/etc")
else()
    set(KR_SYSCONFDIR "${CMAKE_INSTALL_PREFIX}/etc")
endif()
set(KR_CONFDIR "${KR_SYSCONFDIR}/tessera")
set(KR_FULL_BINDIR "${CMAKE_INSTALL_PREFIX}/${KR_BINDIR}")
set(KR_DATADIR "${CMAKE_INSTALL_PREFIX}/share/tessera")
set(KR_TESSERA_DIR "${KR_INSTALLED_TESSERA_DIR}")
set(KR_RUN_DIR "/run/tessera")
set(KR_LOG_DIR "/var/log/tessera")

file(REMOVE_RECURSE "${KR_PACKAGING_STAGE}")
foreach(folder IN ITEMS systemd etc system)
    file(GLOB templates RELATIVE "${KR_PACKAGING_SOURCE}/${folder}"
         "${KR_PACKAGING_SOURCE}/${folder}/*.in")
    foreach(template IN LISTS templates)
        string(REGEX REPLACE "\\.in$" "" target "${template}")
        configure_file("${KR_PACKAGING_SOURCE}/${folder}/${template}"
                       "${KR_PACKAGING_STAGE}/${folder}/${target}" @ONLY)
    endforeach()
endforeach()

file(INSTALL "${KR_PACKAGING_STAGE}/systemd/"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
file(INSTALL "${KR_PACKAGING_STAGE}/system/tmpfiles.conf"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/tmpfiles.d" RENAME tessera.conf)
file(INSTALL "${KR_PACKAGING_STAGE}/system/sysusers.conf"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/sysusers.d" RENAME tessera.conf)

# The settings templates: the environment files of the services, TESSERA's own settings and the
# sample project, which the operator edits in place.
file(INSTALL "${KR_PACKAGING_STAGE}/etc/" DESTINATION "${KR_CONFDIR}")
file(INSTALL "${KR_EXAMPLES_SOURCE}/plant.do" "${KR_EXAMPLES_SOURCE}/busgate/linkcore.conf"
     DESTINATION "${KR_CONFDIR}")
