# The access layer against the virtual field bus of the access library, in a private bus folder.
kr_add_test(busgate_access_tests
    SOURCES
        FdlAccess_test.cpp
    LIBS busgate_core kr::testprocess)
