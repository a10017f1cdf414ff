# Engine, start-up and image code: Windows-free parts tested on the host, the rest under Wine.
file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.cpp)
file(GLOB STARTUP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/startup/*.cpp)
# The program's entry and start-up sequence; test and benchmark programs have their own main.
set(PROGRAM_MAIN_SOURCES ${PROJECT_SOURCE_DIR}/startup/entry_point.cpp ${PROJECT_SOURCE_DIR}/startup/win_main.cpp)
set(STARTUP_LIBRARY_SOURCES ${STARTUP_SOURCES})
list(REMOVE_ITEM STARTUP_LIBRARY_SOURCES ${PROGRAM_MAIN_SOURCES})
file(GLOB IMAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/image/*.cpp)
file(GLOB UI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*.cpp)

if(NOT WIN32)
  # Path strings, entry names, volume labels and options need no Windows.
  file(GLOB ENGINE_HOST_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/engine_host/*.cpp)
  add_executable(engine_host_tests ${ENGINE_HOST_TESTS} ${PROJECT_SOURCE_DIR}/engine/path_text.cpp
                 ${PROJECT_SOURCE_DIR}/engine/entry_name.cpp ${PROJECT_SOURCE_DIR}/engine/utf8_name.cpp
                 ${PROJECT_SOURCE_DIR}/engine/volume_label.cpp
                 ${PROJECT_SOURCE_DIR}/engine/path_buffers.cpp ${PROJECT_SOURCE_DIR}/startup/parse_options.cpp
                 ${PROJECT_SOURCE_DIR}/ui/archiver_command.cpp)
  target_include_directories(engine_host_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(engine_host_tests PRIVATE ${SANITIZE} -g -O1)
  target_link_options(engine_host_tests PRIVATE ${SANITIZE})
  target_link_libraries(engine_host_tests PRIVATE GTest::gtest_main)
  add_gtest_program(engine_host_tests)

  # Each stub's kind, size, imports and manifest, and the ZIP signatures it must not hold: a
  # look at the files, so it runs here, on machines whose Wine runs either stub or only one.
  foreach(bits 32 64)
    add_test(NAME stub_file_check_win${bits} COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/stub_file_check.py
             ${PROJECT_SOURCE_DIR}/build/win${bits}/kelvor_stub.exe ${bits})
  endforeach()
  return()
endif()

# The texts and dialog templates, compressed when the program is built by a host tool.
set(PACKED_RESOURCES ${CMAKE_BINARY_DIR}/generated/packed_resources.cpp)
set(RESGEN ${CMAKE_BINARY_DIR}/generated/resgen)
add_custom_command(OUTPUT ${PACKED_RESOURCES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND c++ -std=c++17 -O1 -I${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tools/resgen.cpp -lz -o ${RESGEN}
  COMMAND ${RESGEN} ${PACKED_RESOURCES}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/resgen.cpp ${PROJECT_SOURCE_DIR}/tools/byte_order.h ${PROJECT_SOURCE_DIR}/image/messages.inc
          ${PROJECT_SOURCE_DIR}/image/dialogs.inc
  COMMENT "Packing texts and dialog templates")
list(APPEND IMAGE_SOURCES ${PACKED_RESOURCES})

# The tests answer boxes, and the question for a disk's label, from a script.
set(ENGINE_TEST_PROGRAM_SOURCES ${ENGINE_SOURCES} ${STARTUP_LIBRARY_SOURCES} ${IMAGE_SOURCES} ${UI_SOURCES} ${CODEC_SOURCES})
list(REMOVE_ITEM ENGINE_TEST_PROGRAM_SOURCES ${PROJECT_SOURCE_DIR}/startup/message_box.cpp
     ${PROJECT_SOURCE_DIR}/engine/volume_label_query.cpp)
file(GLOB ENGINE_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/engine/*.cpp)
file(GLOB ENGINE_TEST_SUPPORT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/engine_support/*.cpp
     ${PROJECT_SOURCE_DIR}/tests/ui_driver/*.cpp)
set(SCREENSHOTS_MAIN ${PROJECT_SOURCE_DIR}/tests/ui_driver/screenshots.cpp)
list(REMOVE_ITEM ENGINE_TEST_SUPPORT ${SCREENSHOTS_MAIN})
# The stub end to end: started as its own process and driven through its windows.
file(GLOB PROGRAM_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/program/*.cpp)
list(APPEND ENGINE_TESTS ${PROGRAM_TESTS})
add_executable(engine_tests_win32 ${ENGINE_TESTS} ${ENGINE_TEST_SUPPORT} ${ENGINE_TEST_PROGRAM_SOURCES}
               ${PROJECT_SOURCE_DIR}/tests/support/test_data.cpp)
target_include_directories(engine_tests_win32 PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(engine_tests_win32 PRIVATE KELVOR_FIXTURES="Z:${PROJECT_SOURCE_DIR}/tests/fixtures"
                           KELVOR_TEST_STUB="Z:${CMAKE_BINARY_DIR}/test_stub.exe"
                           KELVOR_STUB="Z:${CMAKE_BINARY_DIR}/kelvor_stub.exe")
# Images of real archives come from the builder's own code and the test stub.
target_link_libraries(engine_tests_win32 PRIVATE gtest_main ZLIB::ZLIB sfxbuild_core)
add_dependencies(engine_tests_win32 test_stub kelvor_stub)
target_link_options(engine_tests_win32 PRIVATE ${STATIC_RUNTIME})
# The double-byte cases run on their own, under another locale (below); the signed-image and
# full-disk cases from their scripts, which sign the images or mount the small disk first. UTF-8
# names and the program's own path run in both.
add_gtest_program(engine_tests_win32 --gtest_filter=-DoubleByte.*:SignedImage.*:FullDisk.*)
set_tests_properties(engine_tests_win32 PROPERTIES ENVIRONMENT KELVOR_CODE_PAGE=1252)

# The full archiver as the tests register it: it only records how it was started.
add_executable(recording_archiver ${PROJECT_SOURCE_DIR}/tests/full_archiver/recording_archiver.cpp)
target_link_options(recording_archiver PRIVATE -static -s)
add_dependencies(engine_tests_win32 recording_archiver)
target_compile_definitions(engine_tests_win32 PRIVATE
                           KELVOR_RECORDING_ARCHIVER="Z:${CMAKE_BINARY_DIR}/recording_archiver.exe")

# A set split by a real tool for the spanned runs: four volumes of at most 64 KB.
set(SPLIT_SET_DIR ${CMAKE_BINARY_DIR}/info-zip-split)
set(SPLIT_SOURCE ${PROJECT_SOURCE_DIR}/tests/fixtures/archives/info-zip-0.zip)
add_custom_command(OUTPUT ${SPLIT_SET_DIR}/set.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SPLIT_SET_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SPLIT_SET_DIR}
  COMMAND zip -q ${SPLIT_SOURCE} --out ${SPLIT_SET_DIR}/set.zip -s 64k
  DEPENDS ${SPLIT_SOURCE})
add_custom_target(split_set DEPENDS ${SPLIT_SET_DIR}/set.zip)
add_dependencies(engine_tests_win32 split_set)
target_compile_definitions(engine_tests_win32 PRIVATE KELVOR_SPLIT_SET="Z:${SPLIT_SET_DIR}")

# Folder and entry names in a double-byte code page, under a Japanese locale. Wine takes the
# code page from the locale's name, but encodes file names only in a locale that exists; the
# locale is made here, so the machine need not have generated it.
set(JAPANESE_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
add_custom_command(OUTPUT ${JAPANESE_LOCALE_DIR}/ja_JP.UTF-8/LC_CTYPE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${JAPANESE_LOCALE_DIR}
  COMMAND localedef -i ja_JP -f UTF-8 ${JAPANESE_LOCALE_DIR}/ja_JP.UTF-8
  COMMENT "Making the Japanese locale for the double-byte tests")
add_custom_target(japanese_locale DEPENDS ${JAPANESE_LOCALE_DIR}/ja_JP.UTF-8/LC_CTYPE)
add_dependencies(engine_tests_win32 japanese_locale)
add_test(NAME double_byte_folders
         COMMAND engine_tests_win32 --gtest_filter=CodePage.*:DoubleByte.*:UnicodeNames.*:OwnPath.*
                 --gtest_output=xml:test-results/double_byte_folders.xml
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(double_byte_folders PROPERTIES
                     ENVIRONMENT "LC_ALL=ja_JP.UTF-8;LOCPATH=${JAPANESE_LOCALE_DIR};KELVOR_CODE_PAGE=932"
                     TIMEOUT 120)

# The pictures in the docs, taken by driving the stub (scripts/screenshots).
add_executable(screenshots ${SCREENSHOTS_MAIN} ${PROJECT_SOURCE_DIR}/tests/program/program_support.cpp
               ${ENGINE_TEST_SUPPORT} ${ENGINE_TEST_PROGRAM_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_data.cpp)
target_include_directories(screenshots PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(screenshots PRIVATE KELVOR_FIXTURES="Z:${PROJECT_SOURCE_DIR}/tests/fixtures"
                           KELVOR_TEST_STUB="Z:${CMAKE_BINARY_DIR}/test_stub.exe"
                           KELVOR_STUB="Z:${CMAKE_BINARY_DIR}/kelvor_stub.exe")
target_link_libraries(screenshots PRIVATE gtest ZLIB::ZLIB sfxbuild_core)
add_dependencies(screenshots kelvor_stub)
target_link_options(screenshots PRIVATE ${STATIC_RUNTIME})

# One whole extraction timed under Wine; scripts/bench-extract compares it with unzip.
add_executable(extract_bench ${PROJECT_SOURCE_DIR}/bench/win32/extract_bench.cpp ${ENGINE_SOURCES}
               ${STARTUP_LIBRARY_SOURCES} ${IMAGE_SOURCES} ${UI_SOURCES} ${CODEC_SOURCES})
target_include_directories(extract_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(extract_bench PRIVATE -O2)
target_link_options(extract_bench PRIVATE ${STATIC_RUNTIME})

# The stub: the program itself, its own entry point, no C runtime start-up, no exceptions.
enable_language(RC)
set(STUB_FLAGS -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
# Every byte of an entry passes through these: built for speed, the rest for size.
set(STUB_HOT_SOURCES ${CODEC_SOURCES} ${PROJECT_SOURCE_DIR}/engine/archive_reader.cpp
    ${PROJECT_SOURCE_DIR}/engine/output_sink.cpp)
set(STUB_COLD_SOURCES ${ENGINE_SOURCES} ${STARTUP_SOURCES} ${IMAGE_SOURCES} ${UI_SOURCES})
list(REMOVE_ITEM STUB_COLD_SOURCES ${STUB_HOT_SOURCES})
set(STUB_HOT_OPTIONS -O2 ${STUB_FLAGS})
add_library(stub_hot OBJECT ${STUB_HOT_SOURCES})
target_include_directories(stub_hot PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(stub_hot PRIVATE ${STUB_HOT_OPTIONS})

# The decoder compiled as the stub compiles it, timed under Wine against zlib (scripts/bench).
add_library(decode_timing_codec OBJECT ${CODEC_SOURCES})
target_include_directories(decode_timing_codec PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(decode_timing_codec PRIVATE ${STUB_HOT_OPTIONS})
add_executable(decode_timing ${PROJECT_SOURCE_DIR}/bench/win32/decode_timing.cpp
               ${PROJECT_SOURCE_DIR}/bench/stream_file.cpp ${CODEC_DOUBLES} $<TARGET_OBJECTS:decode_timing_codec>)
target_include_directories(decode_timing PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(decode_timing PRIVATE -O2)
target_link_libraries(decode_timing PRIVATE ZLIB::ZLIB)
target_link_options(decode_timing PRIVATE ${STATIC_RUNTIME})
add_executable(kelvor_stub WIN32 ${STUB_COLD_SOURCES} $<TARGET_OBJECTS:stub_hot> ${PROJECT_SOURCE_DIR}/startup/stub.rc)
target_include_directories(kelvor_stub PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(kelvor_stub PRIVATE -Os ${STUB_FLAGS})
# The entry's symbol: i686 decorates a stdcall name with its argument bytes, x86-64 has one convention.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(STUB_ENTRY _KelvorEntry@0)
else()
  set(STUB_ENTRY KelvorEntry)
endif()
target_link_options(kelvor_stub PRIVATE -static -s -nostartfiles -Wl,-e,${STUB_ENTRY})

# The stub run end to end: built into an image by the host builder, unattended under Wine.
set(STUB ${CMAKE_BINARY_DIR}/kelvor_stub.exe)
add_test(NAME stub_unattended_run COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/unattended_run.sh ${STUB})
set_tests_properties(stub_unattended_run PROPERTIES TIMEOUT 120)
add_test(NAME stub_unattended_run_7z COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/unattended_run.sh ${STUB} 7z.zip)
set_tests_properties(stub_unattended_run_7z PROPERTIES TIMEOUT 120)
# Archives from real tools that the builder rewrites: ZIP64 fields dropped, other methods recompressed.
add_test(NAME stub_recompressed_run COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/recompressed_run.sh ${STUB})
set_tests_properties(stub_recompressed_run PROPERTIES TIMEOUT 240)
add_test(NAME stub_folder_image COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/folder_image.sh ${STUB})
set_tests_properties(stub_folder_image PROPERTIES TIMEOUT 120)
# Names marked as UTF-8 by real tools, unzipped under the ANSI code pages 1252 and 932.
add_test(NAME stub_unicode_names COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/unicode_names.sh ${STUB} ${JAPANESE_LOCALE_DIR})
set_tests_properties(stub_unicode_names PROPERTIES TIMEOUT 180)
# Signed with osslsigncode as the builder's defaults leave it, then run under Wine.
add_test(NAME signed_image COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/signed_image.sh ${STUB}
         $<TARGET_FILE:engine_tests_win32> WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(signed_image PROPERTIES TIMEOUT 180)
# A disk that fills during a replacement, on a small file system the script mounts.
add_test(NAME full_disk COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/full_disk.sh $<TARGET_FILE:engine_tests_win32>
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(full_disk PROPERTIES TIMEOUT 120)

