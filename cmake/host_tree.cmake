# Host tree: codec, engine-text and builder tests under ASan/UBSan, the two fuzzers and the
# codec benchmarks. Each set of compiler flags builds its sources once, into one library.
find_package(GTest REQUIRED)
find_package(ZLIB REQUIRED)
find_package(LibArchive REQUIRED)
find_package(benchmark REQUIRED)
# The benchmarks compare against libdeflate and the host builder deflates with it; the stub never links it.
find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
find_library(LIBDEFLATE_LIBRARY deflate REQUIRED)
# libFuzzer comes with clang: a host tree of another compiler would quietly lose both fuzzers.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "the host tree needs clang for its fuzzers: configure with CC=clang CXX=clang++")
endif()

# The host tests check the Windows trees' stubs and build images from their test stubs.
set(KELVOR_WIN32_TREE ${PROJECT_SOURCE_DIR}/build/win32 CACHE PATH "the Win32 tree, whose stubs the host tests use")
set(KELVOR_WIN64_TREE ${PROJECT_SOURCE_DIR}/build/win64 CACHE PATH "the Win64 tree, whose stubs the host tests use")

set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all)
add_library(codec_asan STATIC ${CODEC_SOURCES})
target_include_directories(codec_asan PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(codec_asan PUBLIC ${SANITIZE} -g -O1)
target_link_options(codec_asan PUBLIC ${SANITIZE})
# The engine's text work and the option words, which need no Windows; the builder shares them.
add_library(engine_portable_asan STATIC ${ENGINE_PORTABLE_SOURCES} ${OPTIONS_SOURCES}
            ${PROJECT_SOURCE_DIR}/ui/archiver_command.cpp)
target_link_libraries(engine_portable_asan PUBLIC codec_asan)

add_executable(codec_tests ${CODEC_TEST_SOURCES} ${TEST_SUPPORT_SOURCES} ${HOST_HEAP_SOURCES})
target_compile_definitions(codec_tests PRIVATE KELVOR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
target_link_libraries(codec_tests PRIVATE codec_asan GTest::gtest_main ZLIB::ZLIB)
add_gtest_program(codec_tests)

# Path strings, entry names, volume labels and options.
add_executable(engine_host_tests ${ENGINE_HOST_TEST_SOURCES})
target_link_libraries(engine_host_tests PRIVATE engine_portable_asan GTest::gtest_main ZLIB::ZLIB)
add_gtest_program(engine_host_tests)

# Both fuzzers build the codecs from source, so that their coverage reaches them; no recovery, so
# undefined behaviour is a crash the fuzzer keeps.
set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
add_library(codec_fuzz OBJECT ${CODEC_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/host_local_memory.cpp)
target_include_directories(codec_fuzz PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(codec_fuzz PUBLIC ${FUZZ_FLAGS} -g -O1)
target_link_options(codec_fuzz PUBLIC ${FUZZ_FLAGS})

add_executable(inflate_fuzz ${PROJECT_SOURCE_DIR}/tests/fuzz/inflate_fuzz.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/codec_doubles.cpp ${PROJECT_SOURCE_DIR}/tests/support/reference_inflate.cpp)
target_link_libraries(inflate_fuzz PRIVATE codec_fuzz)

# The archive walk built from the engine's own sources against host doubles of the platform,
# fed archives as they stand and as the builder rewrites them.
kelvor_sources(WALK_ENGINE_SOURCES engine archive_file.cpp archive_reads.cpp archive_walker.cpp code_page.cpp
               central_directory.cpp display_name.cpp encryption_header.cpp entry_input.cpp entry_output.cpp
               extract_entry.cpp file_system.cpp local_header.cpp replace_file.cpp run_questions.cpp target_path.cpp
               zip_layout.cpp)
kelvor_sources(WALK_TOOLS_SOURCES tools byte_stream.cpp end_record.cpp entry_file_key.cpp file_io.cpp name_agreement.cpp
               progress_line.cpp unicode_path.cpp zip_archive.cpp zip_reader.cpp zip_rewrite.cpp)
add_executable(walk_fuzz ${PROJECT_SOURCE_DIR}/tests/fuzz/walk_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/fuzz/walk_doubles.cpp
               ${WALK_ENGINE_SOURCES} ${ENGINE_PORTABLE_SOURCES} ${WALK_TOOLS_SOURCES}
               ${PROJECT_SOURCE_DIR}/tests/engine_host/message_text_double.cpp
               ${PROJECT_SOURCE_DIR}/runtime/fatal_error.cpp ${PROJECT_SOURCE_DIR}/runtime/notice.cpp
               ${PROJECT_SOURCE_DIR}/runtime/recovery_point.cpp
               ${PROJECT_SOURCE_DIR}/runtime/program_state.cpp ${PROJECT_SOURCE_DIR}/records/sfx_config.cpp
               ${PROJECT_SOURCE_DIR}/ui/progress_view.cpp ${PROJECT_SOURCE_DIR}/ui/unzipping_text.cpp)
# The doubles' <windows.h> comes first; the host has none of its own.
target_include_directories(walk_fuzz BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/win32_host)
target_link_libraries(walk_fuzz PRIVATE codec_fuzz ZLIB::ZLIB)

add_executable(codec_bench ${BENCH_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/codec_doubles.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/host_local_memory.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/test_data.cpp ${CODEC_SOURCES})
target_include_directories(codec_bench PRIVATE ${PROJECT_SOURCE_DIR} ${LIBDEFLATE_INCLUDE_DIR})
target_compile_options(codec_bench PRIVATE -O2)
target_compile_definitions(codec_bench PRIVATE NDEBUG)
target_link_libraries(codec_bench PRIVATE benchmark::benchmark ZLIB::ZLIB ${LIBDEFLATE_LIBRARY})
