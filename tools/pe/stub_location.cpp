// Finds the stubs that come with sfxbuild: installed beside it, or in the Windows build trees.
#include "tools/pe/stub_location.h"
#include <filesystem>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// The running program's file; "" with reason set when the system cannot tell.
std::string OwnProgramPath(std::string& reason) {
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length == buffer.size()) {
        reason = std::system_category().message(static_cast<int>(GetLastError()));
        return "";
    }
    buffer.resize(length);
    return fs::path(buffer).u8string();
#else
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) reason = error.message();
    return program.string();
#endif
}

}  // namespace

StubPlace BuiltInStub(const std::string& programPath, int arch) {
    const std::string kind = arch == 64 ? "win64" : "win32";
    const fs::path program = fs::u8path(programPath);
#ifdef SFXBUILD_TREE
    // Nothing is installed while the trees are built and tested: the host tree's own program
    // takes the Windows trees' stubs. Any copy of it elsewhere is an installed one.
    std::error_code error;
    if (fs::equivalent(program.parent_path(), SFXBUILD_TREE, error))
        return {arch == 64 ? SFXBUILD_WIN64_STUB : SFXBUILD_WIN32_STUB,
                "build it with scripts/build " + kind + ", or give --stub FILE"};
#endif
    // Where cmake/tools.cmake installs them.
    const fs::path stub = program.parent_path().parent_path() / "lib" / "kelvor-sfx" / ("kelvor_stub-" + kind + ".exe");
    return {stub.u8string(), "install it with sfxbuild (the kelvor-sfx package or cmake --install), or give --stub FILE"};
}

std::string FindBuiltInStub(int arch, std::string& path) {
    std::string reason;
    const std::string program = OwnProgramPath(reason);
    if (program.empty()) {
        path = "sfxbuild's own path";
        return reason + "; give --stub FILE";
    }
    const StubPlace place = BuiltInStub(program, arch);
    path = place.Path;
    std::error_code error;
    if (fs::is_regular_file(fs::u8path(path), error)) return "";
    return (error ? error.message() : "not a file") + "; " + place.Remedy;
}
