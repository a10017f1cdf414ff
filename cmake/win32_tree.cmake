# The Win32 and Win64 trees: codec tests built with mingw-w64 and run under Wine through the emulator.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
include(cmake/googletest.cmake)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# One static program: nothing to copy beside it for Wine to find.
set(STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# The codecs as the tests build them, for their own tests and for the program's.
add_library(codec_for_tests OBJECT ${CODEC_SOURCES})
target_include_directories(codec_for_tests PUBLIC ${PROJECT_SOURCE_DIR})

# The real kernel32 heap stands in for the host's counting one.
add_executable(codec_tests_win32 ${CODEC_TEST_SOURCES} ${TEST_SUPPORT_SOURCES} $<TARGET_OBJECTS:codec_for_tests>)
target_include_directories(codec_tests_win32 PRIVATE ${PROJECT_SOURCE_DIR})
# Wine resolves Unix paths through drive Z:.
target_compile_definitions(codec_tests_win32 PRIVATE KELVOR_FIXTURES="Z:${PROJECT_SOURCE_DIR}/tests/fixtures")
target_link_libraries(codec_tests_win32 PRIVATE gtest_main ZLIB::ZLIB)
target_link_options(codec_tests_win32 PRIVATE ${STATIC_RUNTIME})
add_gtest_program(codec_tests_win32)
