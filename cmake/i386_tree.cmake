# i386 tree: the codec tests against the codecs compiled as the Win32 stub's hot code is.
enable_language(C)
# Debian ships GoogleTest as source for builds like this one; zlib comes from lib32z1-dev.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

add_library(codec_i386 STATIC ${CODEC_SOURCES})
target_include_directories(codec_i386 PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(codec_i386 PRIVATE -O2 -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)

add_executable(codec_tests_i386 ${CODEC_TEST_SOURCES} ${TEST_SUPPORT_SOURCES} ${HOST_HEAP_SOURCES})
target_compile_definitions(codec_tests_i386 PRIVATE KELVOR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
target_compile_options(codec_tests_i386 PRIVATE -O1)
target_link_libraries(codec_tests_i386 PRIVATE codec_i386 gtest_main ZLIB::ZLIB)
add_gtest_program(codec_tests_i386)
