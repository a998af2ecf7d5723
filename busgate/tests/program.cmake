# The driver end to end between a private nexad and plcsim's stations on private virtual buses.
kr_add_test(busgate_protocol_program_tests
    SOURCES
        BusgateProtocolProgram_test.cpp
        BusgateProgramTest.cpp
        BusgateTestEnvironment.cpp
    LIBS busgate_frame kr::nexa kr::testnexad)
target_compile_definitions(busgate_protocol_program_tests PRIVATE
    BUSGATE_EXE="$<TARGET_FILE:Busgate>"
    PLCSIM_EXE="$<TARGET_FILE:plcsim>"
    NEXAD_EXE="$<TARGET_FILE:nexad>"
    NEXA_EXE="$<TARGET_FILE:nexa>")
add_dependencies(busgate_protocol_program_tests Busgate plcsim nexad nexa)

# The debug session's keys from standard input, the recorder, and file transfers to plcsim.
kr_add_test(busgate_debug_program_tests
    SOURCES
        BusgateDebugProgram_test.cpp
        BusgateProgramTest.cpp
        BusgateTestEnvironment.cpp
    LIBS busgate_frame kr::nexa kr::testnexad)
target_compile_definitions(busgate_debug_program_tests PRIVATE
    BUSGATE_EXE="$<TARGET_FILE:Busgate>"
    PLCSIM_EXE="$<TARGET_FILE:plcsim>"
    NEXAD_EXE="$<TARGET_FILE:nexad>")
add_dependencies(busgate_debug_program_tests Busgate plcsim nexad)
