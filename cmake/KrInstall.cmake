# What `cmake --install` puts where: programs and tools in bin/, the sample plant in
# share/tessera/examples, the manual pages, and (packaging/) the service units, settings
# templates and the system user and folders. The shared client library and its pkg-config file
# are installed by outside/nexa.
include(GNUInstallDirs)

set(KR_INSTALLED_PROGRAMS
    nexad nexa xbcheck
    Recscope archgen
    Busgate plcsim busgate-config recdump
    Cellbridge quadsim
    Tabulon TabulonGui
    Teletyper evlogwrite
    Sampex archwrite
    Cpuwatch Wirestat wirestat-capgen
    Mainsguard upssim
    krdemo)

# Programs that a configuration may leave out (TabulonGui without Qt) are skipped.
set(kr_present_programs "")
foreach(program IN LISTS KR_INSTALLED_PROGRAMS)
    if(TARGET ${program})
        list(APPEND kr_present_programs ${program})
    endif()
endforeach()
install(TARGETS ${kr_present_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tessera/examples
        USE_SOURCE_PERMISSIONS)

add_subdirectory(${CMAKE_SOURCE_DIR}/docs/man ${CMAKE_BINARY_DIR}/docs/man)
add_subdirectory(${CMAKE_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)
