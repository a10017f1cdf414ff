# GoogleTest for the trees whose compiler has no packaged GoogleTest library: Debian builds
# libgtest-dev for the host alone (the host tree takes it with find_package(GTest)), and ships
# the source in its googletest package for builds like these (scripts/setup installs it for
# the Windows and i386 trees). GOOGLETEST_SOURCE_DIR points elsewhere when it lies elsewhere.
find_path(GOOGLETEST_SOURCE_DIR NAMES googletest/include/gtest/gtest.h PATHS /usr/src/googletest
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH DOC "GoogleTest's source, as the googletest package installs it")
if(NOT GOOGLETEST_SOURCE_DIR)
  message(FATAL_ERROR "GoogleTest's source was not found: install the googletest package (scripts/setup) "
                      "or set GOOGLETEST_SOURCE_DIR")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
