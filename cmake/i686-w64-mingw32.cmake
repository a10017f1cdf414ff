# Toolchain for the Win32 tree: mingw-w64 i686, programs run under 32-bit Wine by scripts/wine-run.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-toolchain.cmake)
