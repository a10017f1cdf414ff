// The temporary folder of an image that runs its program from there, under Wine (where every
// process is elevated): who may use it, and its removal, which reaches nothing outside it through
// links made in it while the program ran or swapped in by a Unix process while it is removed.
#include <gtest/gtest.h>
#include <algorithm>
#include "records/sfx_config.h"
#include "tests/program/program_support.h"

namespace {

const char LeftLine[] = "Some items are in use and stay in the temporary folder";

// The recording setup program, held running until Release; its environment is cleared again
// by the destructor.
class HeldSetup {
public:
    explicit HeldSetup(const TempFolder& folder)
        : log_(folder / "setup.log"), release_(folder / "release"), access_(folder / "access.txt") {
        SetEnvironmentVariableA("KELVOR_SETUP_LOG", log_.c_str());
        SetEnvironmentVariableA("KELVOR_SETUP_WAIT", release_.c_str());
        SetEnvironmentVariableA("KELVOR_SETUP_ACCESS", access_.c_str());
    }
    ~HeldSetup() {
        for (const char* name : {"KELVOR_SETUP_LOG", "KELVOR_SETUP_WAIT", "KELVOR_SETUP_ACCESS"})
            SetEnvironmentVariableA(name, nullptr);
    }
    // The folder the program runs in, from its log, once it has started; "" when it did not.
    std::string RunFolder() const {
        for (int waited = 0; waited < 30000; waited += 20) {
            const Bytes bytes = FileExists(log_) ? ReadFileBytes(log_) : Bytes{};
            const std::string text(bytes.begin(), bytes.end());
            const size_t first = text.find('\n'), second = text.find('\n', first + 1);
            if (second != std::string::npos) return text.substr(first + 1, second - first - 1);
            Sleep(20);
        }
        return "";
    }
    // Who may use the folder, as the program read it: owner and access list in SDDL.
    std::string FolderAccess() const {
        const Bytes bytes = ReadFileBytes(access_);
        return std::string(bytes.begin(), bytes.end());
    }
    void Release() const { WriteFileBytes(release_, Bytes{}); }

private:
    std::string log_, release_, access_;
};

SfxSettings TempFolderSettings() {
    SfxSettings settings;
    settings.Run = "setup.exe";
    settings.Flags = SfxRunAfterUnzip | SfxTempFolder;
    return settings;
}

Bytes SetupArchive(std::vector<CraftedEntry> more = {}) {
    more.insert(more.begin(), {"setup.exe", ReadFileBytes(KELVOR_RECORDING_SETUP)});
    return MakeZip(more);
}

// Files outside the temporary folder for links to lead to: a folder of files, read-only files
// and a writable one; made writable again by the destructor, so that the test's folder can go.
class OutsideFiles {
public:
    explicit OutsideFiles(const std::string& folder) : folder_(folder) {
        CreateDirectoryA(folder.c_str(), nullptr);
        CreateDirectoryA((folder + "\\dir").c_str(), nullptr);
        for (const char* name : {"dir\\keep1.txt", "dir\\keep2.txt", "readonly.txt", "shared.txt", "writable.txt"})
            WriteFileBytes(folder + "\\" + name, Bytes(name, name + lstrlenA(name)));
        for (const char* name : ReadOnly) SetFileAttributesA((folder + "\\" + name).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    ~OutsideFiles() {
        for (const char* name : ReadOnly) SetFileAttributesA((folder_ + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    const std::string& Path() const { return folder_; }

private:
    static constexpr const char* ReadOnly[] = {"readonly.txt", "shared.txt"};
    std::string folder_;
};

// Every file below folder with its attributes and content, a line each.
std::vector<std::string> Snapshot(const std::string& folder) {
    std::vector<std::string> lines;
    for (const std::string& name : ListTree(folder)) {
        std::string path = folder + "\\" + name;
        for (char& c : path)
            if (c == '/') c = '\\';
        const DWORD attributes = GetFileAttributesA(path.c_str());
        const Bytes content = name.back() == '/' ? Bytes{} : ReadFileBytes(path);
        lines.push_back(name + " " + std::to_string(attributes) + " " + std::string(content.begin(), content.end()));
    }
    return lines;
}

// The names in folder itself, sorted, links as they are: none is followed.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA item;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE) return names;
    do
        if (lstrcmpA(item.cFileName, ".") && lstrcmpA(item.cFileName, "..")) names.push_back(item.cFileName);
    while (FindNextFileA(search, &item));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the run said, on its console line, that items stayed.
bool SaysItemsStay(const DrivenProgram& program) {
    for (const std::string& line : program.ConsoleLines())
        if (line.rfind(LeftLine, 0) == 0) return true;
    return false;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll"), "wine_get_version") != nullptr; }

// Under Wine a folder keeps no security descriptor: the one read back is made from the Unix
// mode, the owner's bits shown as an entry for the owner, who is the user and an administrator
// there, and the others' bits as one for Everyone. What Wine can show is that nobody else may
// use the folder: no entry for Everyone, users or any other group.
TEST(ElevatedTempFolder, OnlySystemAndAdministratorsMayUseIt) {
    TempFolder folder;
    HeldSetup setup(folder);
    DrivenProgram program;
    ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, SetupArchive(), TempFolderSettings())) + " -auto"));
    const std::string runFolder = setup.RunFolder();
    ASSERT_NE(runFolder, "");
    setup.Release();
    EXPECT_EQ(program.WaitForExit(20000), Unzipped) << program.Transcript();
    EXPECT_FALSE(FolderExists(runFolder));

    const std::string access = setup.FolderAccess();
    const size_t owner = access.find("O:"), list = access.find("D:");
    ASSERT_TRUE(owner != std::string::npos && list != std::string::npos) << access;
    const std::string ownerSid = access.substr(owner + 2, list - owner - 2);
    std::vector<std::string> trustees;
    for (size_t open = access.find('(', list); open != std::string::npos; open = access.find('(', open + 1)) {
        const size_t close = access.find(')', open), last = access.rfind(';', close);
        trustees.push_back(access.substr(last + 1, close - last - 1));
    }
    EXPECT_FALSE(trustees.empty()) << access;
    for (const std::string& trustee : trustees)
        EXPECT_TRUE(trustee == "SY" || trustee == "BA" || (UnderWine() && trustee == ownerSid)) << access;
}

// Links made in the folder while the program runs, by Unix ln. Windows would remove each
// symbolic link itself; a Windows program under Wine cannot remove one without reaching what
// it leads to, so those stay, and the run says so. A hard link's name goes, unless the file is
// read-only: its attributes are the outside name's too, so it stays, and the run says so.
TEST(TempFolderRemoval, LinksMadeBeforeReachNothingOutside) {
    const struct {
        const char* Name;
        const char* Options;  // for ln
        const char* Target;   // in the outside folder
        const char* Link;     // in the temporary folder
        bool Stays;
    } cases[] = {
        {"a link to a folder", "-s", "dir", "link", true},
        {"a link to a folder, in a subfolder", "-s", "dir", "sub\\link", true},
        {"a link to a read-only file", "-s", "readonly.txt", "link", true},
        {"a hard link to a read-only file", "", "shared.txt", "link", true},
        {"a hard link to a file", "", "writable.txt", "sub\\link", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const OutsideFiles files(folder / "outside");
        const std::string& outside = files.Path();
        const std::vector<std::string> before = Snapshot(outside);
        HeldSetup setup(folder);
        DrivenProgram program;
        const Bytes zip = SetupArchive({{"sub/inner.txt", Bytes(10, 'i')}});
        ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, zip, TempFolderSettings())) + " -auto"));
        const std::string runFolder = setup.RunFolder();
        ASSERT_NE(runFolder, "");
        // A read-only file of the folder's own goes all the same.
        SetFileAttributesA((runFolder + "\\sub\\inner.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        const std::string link = runFolder + "\\" + c.Link;
        StartUnixProgram(std::string("Z:\\bin\\ln ") + c.Options + " " + Quoted(UnixPath(outside + "\\" + c.Target)) +
                         " " + Quoted(UnixPath(link)));
        for (int waited = 0; waited < 10000 && GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES;
             waited += 20)
            Sleep(20);
        ASSERT_NE(GetFileAttributesA(link.c_str()), INVALID_FILE_ATTRIBUTES);
        setup.Release();
        EXPECT_EQ(program.WaitForExit(20000), Unzipped) << program.Transcript();

        EXPECT_EQ(Snapshot(outside), before);
        EXPECT_EQ(SaysItemsStay(program), c.Stays);
        if (!c.Stays) {
            EXPECT_FALSE(FolderExists(runFolder));
        } else if (std::string(c.Link).find('\\') == std::string::npos) {
            EXPECT_EQ(Names(runFolder), std::vector<std::string>{"link"});
        } else {
            EXPECT_EQ(Names(runFolder), std::vector<std::string>{"sub"});
            EXPECT_EQ(Names(runFolder + "\\sub"), std::vector<std::string>{"link"});
        }
        RemoveWithUnixRm(runFolder);
    }
}

// Swaps, once removal has begun (a subfolder changed), each subfolder not yet begun: a third for
// a link to the outside folder, a third of them have their files replaced by links to a
// read-only file outside, a third by hard links to one; writes how many it swapped.
const char Swapper[] = R"(import os, sys, time
folder, outside, result = sys.argv[1:4]
subs = sorted(n for n in os.listdir(folder) if n.startswith('sub'))
full = {n: len(os.listdir(os.path.join(folder, n))) for n in subs}
def times():
    return [os.stat(os.path.join(folder, n)).st_mtime_ns for n in subs]
start = times()
open(result + '.ready', 'w').close()
deadline = time.time() + 60
while time.time() < deadline:
    try:
        if times() != start: break
    except OSError:
        break
    time.sleep(0.001)
swaps = 0
for i, n in enumerate(subs):
    sub = os.path.join(folder, n)
    try:
        if os.path.islink(sub) or len(os.listdir(sub)) < full[n]: continue
        if i % 3 == 0:
            os.rename(sub, sub + '.moved')
            os.symlink(os.path.join(outside, 'dir'), sub)
        else:
            for name in os.listdir(sub):
                path = os.path.join(sub, name)
                os.unlink(path)
                if i % 3 == 1: os.symlink(os.path.join(outside, 'readonly.txt'), path)
                else: os.link(os.path.join(outside, 'shared.txt'), path)
        swaps += 1
    except OSError:
        pass
with open(result + '.part', 'w') as f: f.write(str(swaps))
os.rename(result + '.part', result)
)";

TEST(TempFolderRemoval, SwapsDuringRemovalReachNothingOutside) {
    TempFolder folder;
    const OutsideFiles outsideFiles(folder / "outside");
    const std::string& outside = outsideFiles.Path();
    const std::vector<std::string> before = Snapshot(outside);
    // Enough files that removal takes a while: 12 subfolders of 50.
    std::vector<CraftedEntry> files;
    for (int sub = 0; sub < 12; sub++)
        for (int file = 0; file < 50; file++)
            files.push_back({"sub" + std::to_string(sub) + "/f" + std::to_string(file), Bytes(8, 'f')});
    const std::string script = folder / "swapper.py", result = folder / "swaps";
    WriteFileBytes(script, Bytes(Swapper, Swapper + sizeof Swapper - 1));

    HeldSetup setup(folder);
    DrivenProgram program;
    ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, SetupArchive(files), TempFolderSettings())) + " -auto"));
    const std::string runFolder = setup.RunFolder();
    ASSERT_NE(runFolder, "");
    StartUnixProgram("Z:\\usr\\bin\\python3 " + Quoted(UnixPath(script)) + " " + Quoted(UnixPath(runFolder)) + " " +
                     Quoted(UnixPath(outside)) + " " + Quoted(UnixPath(result)));
    for (int waited = 0; waited < 20000 && !FileExists(result + ".ready"); waited += 20) Sleep(20);
    ASSERT_TRUE(FileExists(result + ".ready"));
    setup.Release();
    EXPECT_EQ(program.WaitForExit(60000), Unzipped) << program.Transcript();
    for (int waited = 0; waited < 60000 && !FileExists(result); waited += 20) Sleep(20);
    ASSERT_TRUE(FileExists(result));

    const Bytes swaps = ReadFileBytes(result);
    EXPECT_GT(std::stoi(std::string(swaps.begin(), swaps.end())), 0);
    EXPECT_EQ(Snapshot(outside), before);
    EXPECT_TRUE(SaysItemsStay(program));
    RemoveWithUnixRm(runFolder);
}

}  // namespace
