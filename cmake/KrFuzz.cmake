# Fuzz entry points of the readers of outside input.
#
# Every entry point defines LLVMFuzzerTestOneInput (and may define LLVMFuzzerInitialize). In every
# build it is linked with a small replay main and CTest feeds it the checked-in corpus, so each
# input that once mattered keeps being read. With KR_FUZZ=ON (Clang only; scripts/fuzz.sh sets
# it) the whole tree is built with coverage for libFuzzer and the entry point is linked with
# libFuzzer as well.
option(KR_FUZZ "Build the libFuzzer targets (Clang only)" OFF)
if(KR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KR_FUZZ needs Clang (CMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(KR_FUZZ_REPLAY_MAIN "${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp")
# fuzz_work_dir.h: the private folder an entry point writes its inputs into.
set(KR_FUZZ_INCLUDE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# kr_add_fuzz(<name> SOURCES <files...> LIBS <targets...> [INCLUDES <folders...>] [CORPUS <folder>])
# Adds <name>_replay and the CTest case <name>_corpus that replays CORPUS (default: the folder
# corpus/<name>/ beside the calling CMakeLists.txt); with KR_FUZZ also the libFuzzer binary <name>.
# scripts/fuzz.sh finds the targets and their corpora through <build>/fuzz/<name>.corpus.
function(kr_add_fuzz name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS;INCLUDES" ${ARGN})
    if(NOT ARG_CORPUS)
        set(ARG_CORPUS "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
    endif()

    if(BUILD_TESTING)
        add_executable(${name}_replay ${ARG_SOURCES} ${KR_FUZZ_REPLAY_MAIN})
        target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
        target_include_directories(${name}_replay PRIVATE ${ARG_INCLUDES} ${KR_FUZZ_INCLUDE_DIR})
        kr_warnings(${name}_replay)
        add_test(NAME ${name}_corpus COMMAND ${name}_replay ${ARG_CORPUS})
    endif()

    if(KR_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_include_directories(${name} PRIVATE ${ARG_INCLUDES} ${KR_FUZZ_INCLUDE_DIR})
        kr_warnings(${name})
        file(WRITE "${CMAKE_BINARY_DIR}/fuzz/${name}.corpus" "${ARG_CORPUS}\n")
    endif()
endfunction()
