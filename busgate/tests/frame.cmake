# The frame: configuration record and file, command line, console keys.
kr_add_test(busgate_frame_tests
    SOURCES
        BusgateConfig_test.cpp
        BusgateCommandLine_test.cpp
    LIBS busgate_frame kr::testprocess)

# The text form of busgate-config.
kr_add_test(busgate_config_text_tests
    SOURCES
        BusgateConfigText_test.cpp
    LIBS busgate_config_text)

# The program between a private nexad and a private virtual bus, and busgate-config.
kr_add_test(busgate_frame_program_tests
    SOURCES
        BusgateFrameProgram_test.cpp
        BusgateTestEnvironment.cpp
    LIBS busgate_frame kr::testnexad)
target_compile_definitions(busgate_frame_program_tests PRIVATE
    BUSGATE_EXE="$<TARGET_FILE:Busgate>"
    BUSGATE_CONFIG_EXE="$<TARGET_FILE:busgate-config>"
    NEXAD_EXE="$<TARGET_FILE:nexad>")
add_dependencies(busgate_frame_program_tests Busgate busgate-config nexad)
