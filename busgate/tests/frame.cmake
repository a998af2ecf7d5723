# The frame: configuration record and file, command line, console keys.
kr_add_test(busgate_frame_tests
    SOURCES
        BusgateConfig_test.cpp
        BusgateCommandLine_test.cpp
    LIBS busgate_frame)

# The text form of busgate-config.
kr_add_test(busgate_config_text_tests
    SOURCES
        BusgateConfigText_test.cpp
    LIBS busgate_config_text)
