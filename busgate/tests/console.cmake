# The debug session's pieces without a bus: the datalogger line, the recorder record, the keys as
# bytes of a script, and the file-transfer records with their checksum.
kr_add_test(busgate_console_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DataLogLine_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BusgateKeyInput_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FtRecords_test.cpp
    LIBS busgate_core)
