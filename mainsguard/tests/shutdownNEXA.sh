#!/bin/sh
# Test version of the server's shutdown script: ends the stand-in whose pid file lies beside it.
kill "$(cat "$(dirname "$0")/nexa_standin.pid")"
