# The Win32 and Win64 trees: codec tests built with mingw-w64 and run under Wine through the emulator.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# One static program: nothing to copy beside it for Wine to find.
set(STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# The real kernel32 LocalAlloc stands in for the host double here; the heap is counted on the
# host only.
set(WIN32_SUPPORT_SOURCES ${SUPPORT_SOURCES})
list(REMOVE_ITEM WIN32_SUPPORT_SOURCES ${HOST_LOCAL_MEMORY} ${PROJECT_SOURCE_DIR}/tests/support/counting_heap.cpp)

add_executable(codec_tests_win32 ${CODEC_TEST_SOURCES} ${WIN32_SUPPORT_SOURCES} ${CODEC_SOURCES})
target_include_directories(codec_tests_win32 PRIVATE ${PROJECT_SOURCE_DIR})
# Wine resolves Unix paths through drive Z:.
target_compile_definitions(codec_tests_win32 PRIVATE KELVOR_FIXTURES="Z:${PROJECT_SOURCE_DIR}/tests/fixtures")
target_link_libraries(codec_tests_win32 PRIVATE gtest_main ZLIB::ZLIB)
target_link_options(codec_tests_win32 PRIVATE ${STATIC_RUNTIME})
add_gtest_program(codec_tests_win32)
