// Checking the program of --run against the archive, by the rules the stub resolves it with.
#include "tools/output/program_to_run.h"
#include "engine/entry_name.h"
#include "engine/program_command.h"
#include "tools/zip/zip_archive.h"

namespace {

// The name as the stub joins it under the target folder: '/' for either separator, one
// leading separator dropped, ASCII letters in one case.
std::string Comparable(const std::string& name) {
    std::string out;
    for (size_t i = !name.empty() && IsPathSeparator(name[0]) ? 1 : 0; i < name.size(); i++)
        out += name[i] == '\\' ? '/' : UpperAscii(name[i]);
    return out;
}

}  // namespace

std::string CheckProgramToRun(const ZipArchive& archive, const std::string& command) {
    char name[MaxEntryNameLength + 1];
    if (!command.empty() && command[0] == '"' && command.find('"', 1) == std::string::npos)
        return "--run: the program's name has no closing quote";
    if (!SplitRunCommand(command.c_str(), name, sizeof name))
        return "--run: no program name of 1 to " + std::to_string(MaxEntryNameLength) + " characters";
    const std::string program = name;
    for (char c : program)
        if (c < 0x20 || c > 0x7E)
            return "--run: the program's name '" + program + "' holds a byte that is not printable ASCII";
    if (IsUnsafeEntryName(program.c_str(), program.size()))
        return "--run: '" + program + "' is not a name inside the folder unzipped into";
    if (KindOfProgram(name) == ProgramKind::Unknown)
        return "--run: '" + program + "' is not a .exe, .cmd, .bat or .msi file, which the image could start";
    const std::string wanted = Comparable(program);
    // The name the stub writes, which a Unicode Path field may give.
    for (const ZipEntry& entry : archive.Entries) {
        const std::string found = Comparable(UnzippedName(entry));
        if (found == wanted) return "";
        if (found == wanted + "/") return "--run: '" + program + "' is a folder of the archive, not a file";
    }
    return "--run: the archive holds no file '" + program + "'";
}
