# Warnings for our own targets only: third-party headers come in as SYSTEM includes.
function(kr_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
endfunction()
