# Host tree: codec tests under ASan/UBSan, the inflate fuzzer and the codec benchmarks.
find_package(GTest REQUIRED)
find_package(ZLIB REQUIRED)
find_package(LibArchive REQUIRED)
find_package(benchmark REQUIRED)
# The benchmarks compare against libdeflate and the host builder deflates with it; the stub never links it.
find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
find_library(LIBDEFLATE_LIBRARY deflate REQUIRED)

set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all)

add_library(codec_asan STATIC ${CODEC_SOURCES})
target_include_directories(codec_asan PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(codec_asan PUBLIC ${SANITIZE} -g -O1)
target_link_options(codec_asan PUBLIC ${SANITIZE})

add_executable(codec_tests ${CODEC_TEST_SOURCES} ${SUPPORT_SOURCES})
target_compile_definitions(codec_tests PRIVATE KELVOR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
target_link_libraries(codec_tests PRIVATE codec_asan GTest::gtest_main ZLIB::ZLIB)
add_gtest_program(codec_tests)

set(FUZZ_SOURCE ${PROJECT_SOURCE_DIR}/tests/fuzz/inflate_fuzz.cpp)
# libFuzzer comes with clang: a host tree of another compiler would quietly lose both fuzzers.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "the host tree needs clang for its fuzzers: configure with CC=clang CXX=clang++")
endif()
# Built from the codec sources, not codec_asan, so the fuzzer's coverage reaches the codecs.
add_executable(inflate_fuzz ${FUZZ_SOURCE} ${CODEC_DOUBLES} ${HOST_LOCAL_MEMORY} ${CODEC_SOURCES}
               ${PROJECT_SOURCE_DIR}/tests/support/reference_inflate.cpp)
target_include_directories(inflate_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
# No recovery, so undefined behaviour is a crash the fuzzer keeps.
set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
target_compile_options(inflate_fuzz PRIVATE ${FUZZ_FLAGS} -g -O1)
target_link_options(inflate_fuzz PRIVATE ${FUZZ_FLAGS})

# The archive walk built from the engine's own sources against host doubles of the platform,
# fed archives as they stand and as the builder rewrites them.
set(WALK_ENGINE_SOURCES archive_walker archive_reader archive_seek central_directory display_name encryption_header
    entry_name extract_entry file_system output_sink path_buffers path_text replace_file target_path utf8_name
    zip_signatures)
list(TRANSFORM WALK_ENGINE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/engine/)
list(TRANSFORM WALK_ENGINE_SOURCES APPEND .cpp)
add_executable(walk_fuzz ${PROJECT_SOURCE_DIR}/tests/fuzz/walk_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/fuzz/walk_doubles.cpp
               ${WALK_ENGINE_SOURCES} ${CODEC_SOURCES} ${HOST_LOCAL_MEMORY}
               ${PROJECT_SOURCE_DIR}/tests/engine_host/message_text_double.cpp
               ${PROJECT_SOURCE_DIR}/startup/fatal_error.cpp ${PROJECT_SOURCE_DIR}/startup/recovery_point.cpp
               ${PROJECT_SOURCE_DIR}/startup/program_state.cpp ${PROJECT_SOURCE_DIR}/image/sfx_config.cpp
               ${PROJECT_SOURCE_DIR}/ui/progress_view.cpp
               ${PROJECT_SOURCE_DIR}/tools/zip_archive.cpp ${PROJECT_SOURCE_DIR}/tools/zip_rewrite.cpp
               ${PROJECT_SOURCE_DIR}/tools/end_record.cpp ${PROJECT_SOURCE_DIR}/tools/zip_reader.cpp
               ${PROJECT_SOURCE_DIR}/tools/unicode_path.cpp ${PROJECT_SOURCE_DIR}/tools/entry_file_key.cpp
               ${PROJECT_SOURCE_DIR}/engine/double_byte.cpp)
# The doubles' <windows.h> comes first; the host has none of its own.
target_include_directories(walk_fuzz BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/win32_host)
target_include_directories(walk_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(walk_fuzz PRIVATE ${FUZZ_FLAGS} -g -O1)
target_link_options(walk_fuzz PRIVATE ${FUZZ_FLAGS})
target_link_libraries(walk_fuzz PRIVATE ZLIB::ZLIB)

file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
set(TEST_DATA ${PROJECT_SOURCE_DIR}/tests/support/test_data.cpp)
add_executable(codec_bench ${BENCH_SOURCES} ${CODEC_DOUBLES} ${HOST_LOCAL_MEMORY} ${TEST_DATA}
               ${CODEC_SOURCES})
target_include_directories(codec_bench PRIVATE ${PROJECT_SOURCE_DIR} ${LIBDEFLATE_INCLUDE_DIR})
target_compile_options(codec_bench PRIVATE -O2)
target_compile_definitions(codec_bench PRIVATE NDEBUG)
target_link_libraries(codec_bench PRIVATE benchmark::benchmark ZLIB::ZLIB ${LIBDEFLATE_LIBRARY})
