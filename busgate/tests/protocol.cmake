# Tests of the protocol (src/protocol): the PLC number format, delay bytes, received telegrams and
# driver messages. The protocol is linked with stand-ins for the transport; telegrams are decoded
# against a private nexad.
kr_add_test(busgate_protocol_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlcFloat_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DelayByte_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TelegramDecoder_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DriverMessage_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProtocolServer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProtocolTransportFake.cpp
    LIBS busgate_protocol kr::nexa kr::testnexad)
target_compile_definitions(busgate_protocol_tests PRIVATE NEXAD_EXE="$<TARGET_FILE:nexad>")
add_dependencies(busgate_protocol_tests nexad)
