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

# The sanitizers' and libFuzzer's flags go on each target that wants them, never through a
# library to whatever links it.
set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all)
function(kelvor_sanitized target)
  target_compile_options(${target} PRIVATE ${SANITIZE} -g -O1)
  target_link_options(${target} PRIVATE ${SANITIZE})
endfunction()

# The layers the host builds, one library each: the codec, and the engine's, the dialogs' and the
# command line's text work, which need no Windows; the builder shares them.
add_library(codec_asan STATIC ${CODEC_SOURCES})
add_library(engine_asan STATIC ${ENGINE_PORTABLE_SOURCES})
add_library(ui_asan STATIC ${PROJECT_SOURCE_DIR}/ui/archiver_command.cpp)
add_library(startup_asan STATIC ${STARTUP_SOURCES})
foreach(layer codec engine ui startup)
  target_include_directories(${layer}_asan PUBLIC ${PROJECT_SOURCE_DIR})
  kelvor_sanitized(${layer}_asan)
endforeach()
target_link_libraries(engine_asan PUBLIC codec_asan)
target_link_libraries(ui_asan PUBLIC engine_asan)
target_link_libraries(startup_asan PUBLIC ui_asan)

add_executable(codec_tests ${CODEC_TEST_SOURCES} ${TEST_SUPPORT_SOURCES} ${HOST_HEAP_SOURCES})
target_compile_definitions(codec_tests PRIVATE KELVOR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
target_link_libraries(codec_tests PRIVATE codec_asan GTest::gtest_main ZLIB::ZLIB)
kelvor_sanitized(codec_tests)
add_gtest_program(codec_tests)

# Path strings, entry names, volume labels and options.
add_executable(engine_host_tests ${ENGINE_HOST_TEST_SOURCES})
target_link_libraries(engine_host_tests PRIVATE startup_asan GTest::gtest_main ZLIB::ZLIB)
kelvor_sanitized(engine_host_tests)
add_gtest_program(engine_host_tests)

# Both fuzzers build what they reach from source, so that their coverage reaches it; no recovery,
# so undefined behaviour is a crash the fuzzer keeps.
set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
function(kelvor_fuzzed target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${FUZZ_FLAGS} -g -O1)
  target_link_options(${target} PRIVATE ${FUZZ_FLAGS})
endfunction()
add_library(codec_fuzz OBJECT ${CODEC_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/host_local_memory.cpp)
kelvor_fuzzed(codec_fuzz)

add_executable(inflate_fuzz ${PROJECT_SOURCE_DIR}/tests/fuzz/inflate_fuzz.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/codec_doubles.cpp ${PROJECT_SOURCE_DIR}/tests/support/reference_inflate.cpp
               $<TARGET_OBJECTS:codec_fuzz>)
kelvor_fuzzed(inflate_fuzz)

# The archive walk built from the engine's own sources against host doubles of the platform,
# fed archives as they stand and as the builder rewrites them: each layer it reaches is one
# library, whose <windows.h> is the doubles' (the host has none of its own).
kelvor_sources(WALK_ENGINE_SOURCES engine archive_file.cpp archive_reads.cpp archive_walker.cpp code_page.cpp
               central_directory.cpp display_name.cpp encryption_header.cpp entry_input.cpp entry_output.cpp
               extract_entry.cpp file_system.cpp local_header.cpp replace_file.cpp run_questions.cpp target_path.cpp
               zip_layout.cpp)
kelvor_sources(WALK_TOOLS_SOURCES tools/zip end_record.cpp entry_file_key.cpp name_agreement.cpp name_length.cpp unicode_path.cpp
               zip_archive.cpp zip_reader.cpp zip_rewrite.cpp zip_writer.cpp)
list(APPEND WALK_TOOLS_SOURCES ${TOOLS_IO_SOURCES})
add_library(records_walk_fuzz OBJECT ${PROJECT_SOURCE_DIR}/records/sfx_config.cpp
            ${PROJECT_SOURCE_DIR}/tests/engine_host/message_text_double.cpp)
add_library(runtime_walk_fuzz OBJECT ${PROJECT_SOURCE_DIR}/runtime/fatal_error.cpp
            ${PROJECT_SOURCE_DIR}/runtime/notice.cpp ${PROJECT_SOURCE_DIR}/runtime/recovery_point.cpp
            ${PROJECT_SOURCE_DIR}/runtime/program_state.cpp)
add_library(engine_walk_fuzz OBJECT ${WALK_ENGINE_SOURCES} ${ENGINE_PORTABLE_SOURCES})
add_library(ui_walk_fuzz OBJECT ${PROJECT_SOURCE_DIR}/ui/progress_view.cpp ${PROJECT_SOURCE_DIR}/ui/unzipping_text.cpp)
add_library(tools_walk_fuzz OBJECT ${WALK_TOOLS_SOURCES})
add_executable(walk_fuzz ${PROJECT_SOURCE_DIR}/tests/fuzz/walk_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/fuzz/walk_doubles.cpp
               $<TARGET_OBJECTS:codec_fuzz>)
foreach(layer records runtime engine ui tools)
  kelvor_fuzzed(${layer}_walk_fuzz)
  target_include_directories(${layer}_walk_fuzz BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/win32_host)
  target_sources(walk_fuzz PRIVATE $<TARGET_OBJECTS:${layer}_walk_fuzz>)
endforeach()
kelvor_fuzzed(walk_fuzz)
target_include_directories(walk_fuzz BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/win32_host)
target_link_libraries(walk_fuzz PRIVATE ZLIB::ZLIB)

# The codec built for speed, as the stub builds it, timed against zlib and libdeflate.
add_library(codec_fast STATIC ${CODEC_SOURCES})
add_executable(codec_bench ${BENCH_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/codec_doubles.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/host_local_memory.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/test_data.cpp)
foreach(target codec_fast codec_bench)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -O2)
  target_compile_definitions(${target} PRIVATE NDEBUG)
endforeach()
target_include_directories(codec_bench PRIVATE ${LIBDEFLATE_INCLUDE_DIR})
target_link_libraries(codec_bench PRIVATE codec_fast benchmark::benchmark ZLIB::ZLIB ${LIBDEFLATE_LIBRARY})
