# The transport's rings, queueing, acknowledgement slots, alive monitoring and work-out pass, on
# real rings without CPs or a server.
kr_add_test(busgate_transport_tests
    SOURCES
        TelegramRing_test.cpp
        TransportQueue_test.cpp
        AckSlot_test.cpp
        StationMonitor_test.cpp
        TransportWorkOut_test.cpp
        TransportThreads_test.cpp
    LIBS busgate_core kr::testprocess)

# The transmitter against the virtual field bus of the access library, in a private bus folder.
kr_add_test(busgate_transport_bus_tests
    SOURCES
        TransportTransmitter_test.cpp
    LIBS busgate_core kr::testprocess)
