# The program itself: under Wine, its tests, the pictures in the docs, its benchmark and the
# stub; on the host, a look at each Windows tree's stub file.
if(NOT WIN32)
  # Each stub's kind, size, imports and manifest, and the ZIP signatures it must not hold: a
  # look at the files, so it runs here, on machines whose Wine runs either stub or only one.
  foreach(bits 32 64)
    add_test(NAME stub_file_check_win${bits} COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/stub_file_check.py
             ${KELVOR_WIN${bits}_TREE}/kelvor_stub.exe ${bits})
  endforeach()
  return()
endif()

# The texts and dialog templates, compressed when the program is built by resgen, a host program
# built by its own project (tools/resgen/CMakeLists.txt) with the host's compiler; it runs again
# whenever resgen or the texts change.
include(ExternalProject)
set(RESGEN ${CMAKE_BINARY_DIR}/resgen/resgen)
ExternalProject_Add(resgen
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/resgen
  BINARY_DIR ${CMAKE_BINARY_DIR}/resgen
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${RESGEN})
set(PACKED_RESOURCES ${CMAKE_BINARY_DIR}/generated/packed_resources.cpp)
add_custom_command(OUTPUT ${PACKED_RESOURCES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${RESGEN} ${PACKED_RESOURCES}
  DEPENDS resgen ${RESGEN} ${PROJECT_SOURCE_DIR}/image/messages.inc ${PROJECT_SOURCE_DIR}/image/dialogs.inc
  COMMENT "Packing texts and dialog templates")

# The program as the tests build it, without its entry and with the boxes and the disk-label
# question answered from scripts: one object library per layer, compiled once for the tests and
# the pictures, gathered into one archive (the codec's library is the codec tests' own).
set(PROGRAM_FOR_TESTS_OBJECTS $<TARGET_OBJECTS:codec_for_tests>)
foreach(layer IN LISTS PROGRAM_LAYERS)
  if(NOT layer STREQUAL codec)
    add_library(${layer}_for_tests OBJECT ${${layer}_LAYER_SOURCES})
    target_include_directories(${layer}_for_tests PRIVATE ${PROJECT_SOURCE_DIR})
    list(APPEND PROGRAM_FOR_TESTS_OBJECTS $<TARGET_OBJECTS:${layer}_for_tests>)
  endif()
endforeach()
target_sources(image_for_tests PRIVATE ${PACKED_RESOURCES})
add_library(program_for_tests STATIC ${PROGRAM_FOR_TESTS_OBJECTS})
target_include_directories(program_for_tests PUBLIC ${PROJECT_SOURCE_DIR})
add_library(test_support_win32 OBJECT ${ENGINE_TEST_SUPPORT_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_data.cpp)
target_compile_definitions(test_support_win32 PUBLIC KELVOR_FIXTURES="Z:${PROJECT_SOURCE_DIR}/tests/fixtures"
                           KELVOR_TEST_STUB="Z:${CMAKE_BINARY_DIR}/test_stub.exe"
                           KELVOR_STUB="Z:${CMAKE_BINARY_DIR}/kelvor_stub.exe")
# Images of real archives come from the builder's own code and the test stub.
target_link_libraries(test_support_win32 PUBLIC program_for_tests gtest ZLIB::ZLIB sfxbuild_core)

add_executable(engine_tests_win32 ${ENGINE_TEST_SOURCES} ${PROGRAM_TEST_SOURCES})
target_link_libraries(engine_tests_win32 PRIVATE test_support_win32 gtest_main)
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
# The program an image runs after unzipping, as the tests pack it: it records how it was started.
add_executable(recording_setup ${PROJECT_SOURCE_DIR}/tests/run_program/recording_setup.cpp)
target_link_options(recording_setup PRIVATE -static -s)
add_dependencies(engine_tests_win32 recording_setup)
target_compile_definitions(engine_tests_win32 PRIVATE
                           KELVOR_RECORDING_SETUP="Z:${CMAKE_BINARY_DIR}/recording_setup.exe")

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
add_executable(screenshots ${PROJECT_SOURCE_DIR}/tests/program/screenshots.cpp)
target_link_libraries(screenshots PRIVATE test_support_win32)
add_dependencies(screenshots kelvor_stub)
target_link_options(screenshots PRIVATE ${STATIC_RUNTIME})

# The stub: the program itself, its own entry point, no C runtime start-up, no exceptions. The
# bytes every entry passes through are built for speed, the rest for size (-Oz). For size too: no
# compiler notice in each object, no frame pointer, functions packed without padding (the loops
# inside keep their alignment), and each in a section of its own, so that the linker drops those
# never called.
enable_language(RC)
set(STUB_FLAGS -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-ident -ffunction-sections
    -falign-functions=1 -fomit-frame-pointer)
# x86-64: the program's data is addressed directly, not through a pointer per variable kept for
# data imported from libraries, which the stub never does.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND STUB_FLAGS -mcmodel=small)
endif()
# One object library per layer with the stub's flags; the decoder and the two engine files every
# byte passes through are built for speed, and inline what they call once.
set(STUB_OBJECTS)
foreach(layer IN LISTS PROGRAM_LAYERS)
  add_library(stub_${layer} OBJECT ${${layer}_LAYER_SOURCES})
  target_include_directories(stub_${layer} PRIVATE ${PROJECT_SOURCE_DIR})
  # A function called once stays out of line: inlined into a large caller it costs more bytes.
  target_compile_options(stub_${layer} PRIVATE -Oz -fno-inline-functions-called-once ${STUB_FLAGS})
  list(APPEND STUB_OBJECTS $<TARGET_OBJECTS:stub_${layer}>)
endforeach()
target_compile_options(stub_codec PRIVATE -O2 -finline-functions-called-once)
# A source's options hold for every target of this tree: the tests' objects of these files are
# built for speed too.
set_source_files_properties(${ENGINE_HOT_SOURCES} PROPERTIES COMPILE_OPTIONS "-O2;-finline-functions-called-once")
target_sources(stub_runtime PRIVATE ${RUNTIME_SCRIPTED_SOURCES})
target_sources(stub_engine PRIVATE ${ENGINE_SCRIPTED_SOURCES})
target_sources(stub_image PRIVATE ${PACKED_RESOURCES})
target_sources(stub_startup PRIVATE ${STARTUP_MAIN_SOURCES})

add_executable(kelvor_stub WIN32 ${STUB_OBJECTS} ${PROJECT_SOURCE_DIR}/startup/stub.rc)
target_include_directories(kelvor_stub PRIVATE ${PROJECT_SOURCE_DIR})
# Each kind names its own architecture in its manifest.
set_source_files_properties(${PROJECT_SOURCE_DIR}/startup/stub.rc PROPERTIES OBJECT_DEPENDS
  "${PROJECT_SOURCE_DIR}/startup/stub.manifest;${PROJECT_SOURCE_DIR}/startup/stub64.manifest")
# The entry's symbol: i686 decorates a stdcall name with its argument bytes, x86-64 has one convention.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(STUB_ENTRY _KelvorEntry@0)
else()
  set(STUB_ENTRY KelvorEntry)
endif()
target_link_options(kelvor_stub PRIVATE -static -s -nostartfiles -Wl,-e,${STUB_ENTRY} -Wl,--gc-sections)

# What Wine's file calls cost, for scripts/bench-extract: an unzipper that does nothing but
# make folders, write, stamp and close files, inflating with zlib.
add_executable(minimal_unzip ${MINIMAL_UNZIP_SOURCES})
target_compile_options(minimal_unzip PRIVATE -O2)
target_link_libraries(minimal_unzip PRIVATE ZLIB::ZLIB)
target_link_options(minimal_unzip PRIVATE ${STATIC_RUNTIME})

# The decoder as the stub builds it, timed under Wine against zlib (scripts/bench).
add_executable(decode_timing ${PROJECT_SOURCE_DIR}/bench/win32/decode_timing.cpp
               ${PROJECT_SOURCE_DIR}/bench/stream_file.cpp ${PROJECT_SOURCE_DIR}/tests/support/codec_doubles.cpp
               $<TARGET_OBJECTS:stub_codec>)
target_include_directories(decode_timing PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(decode_timing PRIVATE -O2)
target_link_libraries(decode_timing PRIVATE ZLIB::ZLIB)
target_link_options(decode_timing PRIVATE ${STATIC_RUNTIME})

# The stub run end to end: built into an image by the host builder, unattended under Wine.
set(KELVOR_HOST_TREE ${PROJECT_SOURCE_DIR}/build/host CACHE PATH "the host tree, whose sfxbuild the end-to-end runs use")
set(STUB ${CMAKE_BINARY_DIR}/kelvor_stub.exe)
set(E2E ${PROJECT_SOURCE_DIR}/tests/e2e)
add_test(NAME stub_unattended_run COMMAND ${E2E}/unattended_run.sh ${STUB})
add_test(NAME stub_unattended_run_7z COMMAND ${E2E}/unattended_run.sh ${STUB} 7z.zip)
# Archives from real tools that the builder rewrites: ZIP64 fields dropped, other methods recompressed.
add_test(NAME stub_recompressed_run COMMAND ${E2E}/recompressed_run.sh ${STUB})
add_test(NAME stub_folder_image COMMAND ${E2E}/folder_image.sh ${STUB})
# Names marked as UTF-8 by real tools, unzipped under the ANSI code pages 1252 and 932.
add_test(NAME stub_unicode_names COMMAND ${E2E}/unicode_names.sh ${STUB} ${JAPANESE_LOCALE_DIR})
# Signed with osslsigncode as the builder's defaults leave it, then run under Wine.
add_test(NAME signed_image COMMAND ${E2E}/signed_image.sh ${STUB} $<TARGET_FILE:engine_tests_win32>
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
# The author's icon, version information and an administrator manifest, signed, then run under Wine.
add_test(NAME stub_resources_image COMMAND ${E2E}/resources_image.sh ${STUB})
# A disk that fills during a replacement, on a small file system the script mounts.
add_test(NAME full_disk COMMAND ${E2E}/full_disk.sh $<TARGET_FILE:engine_tests_win32>
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
# Unattended runs that nothing may hold up: overwrite policies, damaged images, passwords.
add_test(NAME stub_unattended_never_blocks COMMAND ${E2E}/unattended_never_blocks.sh ${STUB})
# A folder swapped for a link to a folder outside by a Unix process while the run writes into it.
add_test(NAME stub_swapped_folder COMMAND ${E2E}/swapped_folder.sh ${STUB})
set(E2E_TESTS stub_unattended_run stub_unattended_run_7z stub_recompressed_run stub_folder_image stub_unicode_names
    signed_image stub_resources_image full_disk stub_unattended_never_blocks stub_swapped_folder)
set_tests_properties(${E2E_TESTS} PROPERTIES ENVIRONMENT KELVOR_SFXBUILD=${KELVOR_HOST_TREE}/sfxbuild TIMEOUT 240)
set_tests_properties(stub_unattended_never_blocks PROPERTIES TIMEOUT 900)
