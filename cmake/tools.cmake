# The builder: its core library and sfxbuild for both trees, its tests on the host, the test stub
# and one check under Wine that a built image still loads and runs.
set(SFXBUILD_MAIN ${PROJECT_SOURCE_DIR}/tools/cli/sfxbuild_main.cpp)
# sfxbuild --version tells the project's version.
set_source_files_properties(${PROJECT_SOURCE_DIR}/tools/cli/build_options.cpp PROPERTIES
                            COMPILE_DEFINITIONS "KELVOR_VERSION=\"${PROJECT_VERSION}\"")

add_library(sfxbuild_core STATIC ${TOOLS_SOURCES} ${TOOLS_SHARED_CODEC_SOURCES} ${TOOLS_SHARED_ENGINE_SOURCES})
target_include_directories(sfxbuild_core PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(sfxbuild_core PRIVATE -O2 -Wall -Wextra)
# zlib decodes every deflated entry, to refuse streams that do not fill their entry's data.
target_link_libraries(sfxbuild_core PUBLIC ZLIB::ZLIB)
# libarchive decompresses entries in other methods for recompression; the Windows trees have
# none, and their sfxbuild refuses such entries.
if(NOT WIN32)
  target_compile_definitions(sfxbuild_core PUBLIC SFXBUILD_RECOMPRESS)
  target_link_libraries(sfxbuild_core PUBLIC LibArchive::LibArchive)
endif()

add_executable(sfxbuild ${SFXBUILD_MAIN})
target_compile_options(sfxbuild PRIVATE -O2 -Wall -Wextra)
target_link_libraries(sfxbuild PRIVATE sfxbuild_core)

if(WIN32)
  # wmain: the command line as UTF-16, so that paths in any script arrive whole.
  target_link_options(sfxbuild PRIVATE ${STATIC_RUNTIME} -municode)

  # Small and stripped like a real stub: no symbol table after the last section.
  add_executable(test_stub WIN32 ${PROJECT_SOURCE_DIR}/tests/stub/test_stub.cpp
                 ${PROJECT_SOURCE_DIR}/records/sfx_config.cpp)
  target_include_directories(test_stub PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(test_stub PRIVATE -Os)
  target_link_options(test_stub PRIVATE -static -s)

  # Wine resolves Unix paths through drive Z:.
  set(built_image Z:${CMAKE_BINARY_DIR}/tools-image.exe)
  add_test(NAME sfxbuild_exe_builds_image
           COMMAND sfxbuild --stub Z:${CMAKE_BINARY_DIR}/test_stub.exe --out ${built_image} --crc after-headers --auto
                   Z:${PROJECT_SOURCE_DIR}/tests/fixtures/archives/info-zip-encrypted.zip)
  set_tests_properties(sfxbuild_exe_builds_image PROPERTIES FIXTURES_SETUP built_image TIMEOUT 60)
  add_test(NAME built_image_runs COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${built_image})
  set_tests_properties(built_image_runs PROPERTIES FIXTURES_REQUIRED built_image TIMEOUT 60)
  # Paths the ANSI code page cannot hold, in and out.
  add_test(NAME sfxbuild_exe_unicode_paths COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/sfxbuild_unicode_paths.sh
           $<TARGET_FILE:sfxbuild> $<TARGET_FILE:test_stub>)
  set_tests_properties(sfxbuild_exe_unicode_paths PROPERTIES TIMEOUT 120)
  # The same stub with its record unfilled exits 1: the check above is not vacuous.
  add_test(NAME test_stub_alone_exits_1 COMMAND test_stub)
  set_tests_properties(test_stub_alone_exits_1 PROPERTIES WILL_FAIL TRUE TIMEOUT 60)
else()
  # Under the sanitizers the builder takes the shared sources from the host's libraries of them.
  add_library(sfxbuild_core_asan STATIC ${TOOLS_SOURCES})
  kelvor_sanitized(sfxbuild_core_asan)
  target_link_libraries(sfxbuild_core_asan PUBLIC engine_asan codec_asan)
  target_compile_definitions(sfxbuild_core_asan PUBLIC SFXBUILD_RECOMPRESS)
  target_link_libraries(sfxbuild_core_asan PUBLIC ZLIB::ZLIB LibArchive::LibArchive)
  # The host builder deflates through libdeflate: faster than zlib at a better ratio.
  foreach(core sfxbuild_core sfxbuild_core_asan)
    target_compile_definitions(${core} PRIVATE KELVOR_LIBDEFLATE)
    target_include_directories(${core} PRIVATE ${LIBDEFLATE_INCLUDE_DIR})
    target_link_libraries(${core} PUBLIC ${LIBDEFLATE_LIBRARY})
    # This tree's own sfxbuild takes the Windows trees' stubs; installed, it takes those beside it.
    target_compile_definitions(${core} PRIVATE SFXBUILD_TREE="${CMAKE_BINARY_DIR}"
                               SFXBUILD_WIN32_STUB="${KELVOR_WIN32_TREE}/kelvor_stub.exe"
                               SFXBUILD_WIN64_STUB="${KELVOR_WIN64_TREE}/kelvor_stub.exe")
  endforeach()

  # PREFIX/bin/sfxbuild finds the stubs in PREFIX/lib/kelvor-sfx (tools/pe/stub_location.cpp). They
  # come from the Windows trees, which build after this one: only installing needs them.
  install(TARGETS sfxbuild DESTINATION bin)
  install(FILES ${KELVOR_WIN32_TREE}/kelvor_stub.exe DESTINATION lib/kelvor-sfx RENAME kelvor_stub-win32.exe)
  install(FILES ${KELVOR_WIN64_TREE}/kelvor_stub.exe DESTINATION lib/kelvor-sfx RENAME kelvor_stub-win64.exe)
  # The man page is --help as help2man lays it out, made where scripts/setup installed help2man.
  find_program(HELP2MAN help2man)
  if(HELP2MAN)
    set(man_page ${CMAKE_BINARY_DIR}/sfxbuild.1)
    add_custom_command(OUTPUT ${man_page}.gz
                       COMMAND ${HELP2MAN} --no-info --output=${man_page}
                               "--name=make self-extracting Windows programs from folders and ZIP archives"
                               $<TARGET_FILE:sfxbuild>
                       COMMAND gzip -9nf ${man_page}
                       DEPENDS sfxbuild VERBATIM)
    add_custom_target(sfxbuild_man ALL DEPENDS ${man_page}.gz)
    install(FILES ${man_page}.gz DESTINATION share/man/man1)
  endif()
  include(cmake/package.cmake)

  add_executable(tools_tests ${TOOLS_TEST_SOURCES})
  target_compile_definitions(tools_tests PRIVATE
    KELVOR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KELVOR_WIN32_TREE="${KELVOR_WIN32_TREE}" KELVOR_WIN64_TREE="${KELVOR_WIN64_TREE}"
    KELVOR_SOURCE="${PROJECT_SOURCE_DIR}"
    KELVOR_SFXBUILD="$<TARGET_FILE:sfxbuild>")
  target_link_libraries(tools_tests PRIVATE sfxbuild_core_asan GTest::gtest_main ZLIB::ZLIB)
  kelvor_sanitized(tools_tests)
  add_dependencies(tools_tests sfxbuild)
  # One suite, run once with each tree's test stub: the builder takes both kinds.
  foreach(kind win32 win64)
    add_test(NAME tools_tests_${kind} COMMAND tools_tests --gtest_output=xml:test-results/tools_tests_${kind}.xml
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(tools_tests_${kind} PROPERTIES TIMEOUT 300 ENVIRONMENT KELVOR_TEST_STUB_KIND=${kind})
  endforeach()
endif()
