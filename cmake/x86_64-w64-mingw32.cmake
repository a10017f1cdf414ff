# Toolchain for the Win64 tree: mingw-w64 x86-64, programs run under 64-bit Wine by scripts/wine-run.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-toolchain.cmake)
