# i386 tree: the codec tests against the codecs compiled as the Win32 stub's hot code is.
enable_language(C)
# GoogleTest built from its source package; zlib comes from lib32z1-dev.
include(cmake/googletest.cmake)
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
