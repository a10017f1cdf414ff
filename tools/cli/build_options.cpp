// Command-line parsing and its help text.
#include "tools/cli/build_options.h"
#include <cstdlib>
#include <set>
#include "records/sfx_config.h"

namespace {

// "\n" in prompt and information texts is a line break; "\\" keeps a backslash.
std::string Unescape(const std::string& text) {
    std::string out;
    // A backslash counts as an escape only before n or before another backslash, and i++ steps
    // over the escaped character; any other backslash is kept.
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            i++;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool SetButtons(const std::string& value, uint32_t& flags) {
    // ok sets nothing, being the default; yesno and okcancel add bits to whatever flags earlier
    // options set.
    if (value == "ok") return true;
    if (value == "yesno") flags |= SfxPromptAsks;
    else if (value == "okcancel") flags |= SfxPromptAsks | SfxPromptOkCancel;
    else return false;
    return true;
}

bool SetCrc(const std::string& value, CrcCoverage& crc) {
    // An unknown word leaves crc as it was and reports false, so the caller's message can show the
    // word.
    if (value == "none") crc = CrcCoverage::None;
    else if (value == "whole") crc = CrcCoverage::Whole;
    else if (value == "after-headers") crc = CrcCoverage::AfterHeaders;
    else return false;
    return true;
}

// Bytes, or with a k (1024) or M (1048576) suffix; from 1 byte to 4 GiB - 1.
bool SetVolumeSize(const std::string& value, uint32_t& size) {
    size_t digits = 0;
    uint64_t number = 0;
    // Digits are taken only while the number is at most 0xFFFFFFFF, which keeps it inside 64 bits;
    // further digits end up in the suffix and are refused. For 4294967296 all ten digits are
    // taken, and the range check then refuses the result.
    for (; digits < value.size() && value[digits] >= '0' && value[digits] <= '9' && number <= 0xFFFFFFFF; digits++)
        number = number * 10 + static_cast<unsigned>(value[digits] - '0');
    const std::string suffix = value.substr(digits);
    if (digits == 0 || (suffix != "" && suffix != "k" && suffix != "M")) return false;
    // 1k is 1024 bytes and 1M is 1048576; 4096M reaches 2^32 and is refused by the next line,
    // while 4095M passes.
    number <<= suffix == "k" ? 10 : suffix == "M" ? 20 : 0;
    // Zero is no size, which keeps a VolumeSize of 0 meaning a single image.
    if (number == 0 || number > 0xFFFFFFFF) return false;
    size = static_cast<uint32_t>(number);
    return true;
}

bool SetLinks(const std::string& value, LinkMode& links) {
    // Each word maps to one LinkMode; any other word is refused and leaves links unchanged.
    if (value == "refuse") links = LinkMode::Refuse;
    else if (value == "follow") links = LinkMode::Follow;
    else if (value == "skip") links = LinkMode::Skip;
    else return false;
    return true;
}

// Decimal seconds since 1970, as SOURCE_DATE_EPOCH gives them.
bool SetSourceDate(const std::string& value, std::optional<int64_t>& date) {
    // At most 18 digits keeps std::stoll below the 64-bit limit, which has 19 digits. A sign, a
    // blank or an empty value is refused, so stoll cannot throw here.
    if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    date = std::stoll(value);
    return true;
}

// Set returns the empty problem, so an option's Apply can end by returning it.
std::string Set(std::string& field, const std::string& value) {
    field = value;
    return "";
}

// The options that set one flag of the image's record.
template <uint32_t Flag>
std::string SetFlag(const std::string&, CommandLine& line) {
    // Each instantiation is a plain function for one flag and fits Option::Apply; the value,
    // always empty for these options, is ignored.
    line.Settings.Flags |= Flag;
    return "";
}

// Each Option is one row of the table: ParseCommandLine finds the row by Name and calls Apply, and
// OptionsHelp prints Name, Value and Help.
struct Option {
    const char* Name;
    const char* Value;  // its placeholder in the help; nullptr: the option takes no value
    // Sets what the option gives from its value ("" for one without); returns "" or the one-line error.
    std::string (*Apply)(const std::string& value, CommandLine& line);
    const char* Help;  // lines of the help text, each set in the description column
    bool Repeats = false;  // may be given more than once
};

// Options appear in the help in this order. No lambda captures anything, so each converts to the
// Apply function pointer; the ones that mix a literal with a std::string return std::string.
constexpr Option Options[] = {
    {"--stub", "FILE",
     [](const std::string& v, CommandLine& l) { return v.empty() ? "--stub needs a file name" : Set(l.StubPath, v); },
     "copy this stub program instead of a built-in one"},
    {"--arch", "32|64",
     [](const std::string& v, CommandLine& l) {
         // Only the exact strings 32 and 64 are accepted. Arch stays 0 when --arch is absent, and
         // the check against --stub after the loop relies on that.
         if (v != "32" && v != "64") return "--arch takes 32 or 64, not '" + v + "'";
         l.Arch = v == "32" ? 32 : 64;
         return std::string();
     },
     "which built-in stub to copy, see above (default 32)"},
    {"--out", "FILE", [](const std::string& v, CommandLine& l) { return Set(l.OutPath, v); },
     "the image to write (required)"},
    {"--folder", "TEXT", [](const std::string& v, CommandLine& l) { return Set(l.Settings.Folder, v); },
     "default target folder, at most 260 characters; \".\" is the\n"
     "folder that holds the image; none: the stub proposes one"},
    {"--prompt", "TEXT", [](const std::string& v, CommandLine& l) { return Set(l.Settings.Prompt, Unescape(v)); },
     "message shown before the main dialog, at most 513 characters"},
    {"--prompt-buttons", "ok|yesno|okcancel",
     [](const std::string& v, CommandLine& l) {
         // Like the other rows that share a helper, this one passes its field to the helper and
         // quotes the rejected value in its message.
         return SetButtons(v, l.Settings.Flags) ? "" : "--prompt-buttons takes ok, yesno or okcancel, not '" + v + "'";
     },
     "the prompt's buttons (default ok); with yesno or okcancel,\n"
     "No or Cancel ends the program"},
    {"--caption", "TEXT",
     [](const std::string& v, CommandLine& l) {
         // The custom caption flag is set along with the text, so even an empty --caption marks
         // the caption as custom.
         l.Settings.Flags |= SfxCustomCaption;
         return Set(l.Settings.Caption, v);
     },
     "caption of the prompt, at most 64 characters"},
    {"--caption-as-title", nullptr, SetFlag<SfxCaptionAsTitle>,
     "the caption is also the main dialog's title (\"Setup\" without\n"
     "--caption)"},
    {"--info", "TEXT", [](const std::string& v, CommandLine& l) { return Set(l.Settings.Info, Unescape(v)); },
     "text that the image shows when run with -info, at most 511\n"
     "characters"},
    {"--auto", nullptr, SetFlag<SfxAutoMode>,
     "unzip without waiting for the user (the image's command line\n"
     "can still say NOAUTO): no prompt, no question, no box; the\n"
     "exit code tells what happened, and errors go to the console"},
    {"--overwrite", nullptr, SetFlag<SfxOverwriteWithoutPrompt>,
     "the \"overwrite files without prompting\" box starts checked;\n"
     "unattended, existing files are overwritten"},
    {"--keep-existing", nullptr, SetFlag<SfxKeepExisting>,
     "unattended, every existing file is kept, each named on the\n"
     "console (also the default when neither this nor --overwrite\n"
     "is given); the image's -o switch still overwrites"},
    {"--password-protected", nullptr, SetFlag<SfxPasswordProtected>,
     "ask for the password before unzipping; set by itself when\n"
     "any entry of the archive is encrypted"},
    {"--icon", "FILE",
     [](const std::string& v, CommandLine& l) {
         // An empty file name is refused rather than stored as the icon path.
         return v.empty() ? "--icon needs a file name" : Set(l.Settings.Resources.IconPath, v);
     },
     "the image's icon: every image of this icon file (.ico)"},
    {"--version-info", "KEY=VALUE",
     [](const std::string& v, CommandLine& l) { return AddVersionItem(v, l.Settings.Resources.Version); },
     "one text of the version information that Windows shows in\n"
     "the image's properties; given once for each KEY, one of\n"
     "CompanyName, FileDescription, FileVersion, ProductName,\n"
     "ProductVersion, LegalCopyright, OriginalFilename,\n"
     "InternalName, Comments. FileVersion and ProductVersion take\n"
     "1 to 4 numbers from 0 to 65535 joined by dots (2.1.0.7),\n"
     "which are also the version's numbers; either one given alone\n"
     "gives both numbers",
     true},
    {"--admin", nullptr,
     [](const std::string&, CommandLine& l) {
         // --admin changes only the resource settings; no flag of the image record is set.
         l.Settings.Resources.Admin = true;
         return std::string();
     },
     "the image asks for administrator rights when it starts (a UAC\n"
     "prompt): its manifest says requireAdministrator, not asInvoker"},
    {"--crc", "none|whole|after-headers",
     [](const std::string& v, CommandLine& l) {
         // On a bad word Crc keeps its default, but the error ends parsing anyway.
         return SetCrc(v, l.Settings.Crc) ? "" : "--crc takes none, whole or after-headers, not '" + v + "'";
     },
     "what the start-up CRC check covers: nothing, the whole\n"
     "program part, or the program part after the PE headers\n"
     "(default). Code signing changes two fields of the PE\n"
     "headers and adds the signature after the archive: an image\n"
     "made with whole refuses to start once signed"},
    {"--span", "SIZE",
     [](const std::string& v, CommandLine& l) {
         // On failure VolumeSize keeps its earlier value, but the error ends parsing.
         return SetVolumeSize(v, l.VolumeSize)
                    ? ""
                    : "--span takes a size of 1 byte to 4 GiB - 1, in bytes or with a k or M suffix, not '" + v + "'";
     },
     "split the archive into a set spanned over several disks, each\n"
     "volume file at most SIZE bytes (k: 1024, M: 1048576). For\n"
     "--out DIR/SETUP.EXE the files go to DIR/disk1/, DIR/disk2/, ...,\n"
     "all named SETUP.EXE or SETUP.ZIP; the disks must be labelled\n"
     "PKBACK# 001, PKBACK# 002, ..., as the output lists"},
    {"--span-names", "zip|exe",
     [](const std::string& v, CommandLine& l) {
         // Giving zip explicitly still counts as --span-names being seen, so it too needs --span.
         if (v != "zip" && v != "exe") return "--span-names takes zip or exe, not '" + v + "'";
         l.ExeVolumes = v == "exe";
         return std::string();
     },
     "the volumes' extension (default zip). zip: disk 1 holds\n"
     "SETUP.EXE and the first volume SETUP.ZIP, the other disks\n"
     "SETUP.ZIP, every volume an ordinary split ZIP part. exe:\n"
     "SETUP.EXE on every disk, disk 1's being the program and the\n"
     "first volume, within SIZE; such a disk 1 cannot be signed"},
    {"--set-program", nullptr,
     [](const std::string&, CommandLine& l) {
         // --set-program is checked against --span, --as-file and the number of inputs after the
         // loop.
         l.SetProgram = true;
         return std::string();
     },
     "write only disk 1's SETUP.EXE (to DIR/disk1/) for a set with\n"
     ".ZIP volumes that another tool split; ARCHIVE is the set's\n"
     "last volume, which must hold the whole central directory.\n"
     "Each of the set's volumes goes on its disk as SETUP.ZIP"},
    {"--as-file", nullptr,
     [](const std::string&, CommandLine& l) {
         l.AsFile = true;
         return std::string();
     },
     "pack the one FILE given as a file even when it is a ZIP\n"
     "archive, which is otherwise appended as it is"},
    {"--run", "\"PROGRAM [ARGUMENTS]\"",
     [](const std::string& v, CommandLine& l) {
         // The run flag is set before the empty check, but an empty program returns an error that
         // ends parsing anyway.
         l.Settings.Flags |= SfxRunAfterUnzip;
         return v.empty() ? "--run needs a program" : Set(l.Settings.Run, v);
     },
     "start PROGRAM, a file of the archive (.exe, .cmd, .bat or\n"
     ".msi; quoted when its name holds blanks), once the files are\n"
     "unzipped, in the folder they went to, and wait for it; the\n"
     "image ends with its exit code. ARGUMENTS are passed as\n"
     "written; {folder} in them becomes that folder, quoted when it\n"
     "holds blanks. The main dialog offers it in a check box"},
    {"--temp", nullptr, SetFlag<SfxTempFolder>,
     "with --run: unzip into a new folder under the user's\n"
     "temporary folder, run PROGRAM there, then remove the folder\n"
     "and everything in it; the main dialog asks for no folder"},
    {"--level", "N",
     [](const std::string& v, CommandLine& l) {
         // The value must be exactly one digit, so 10 or -1 is refused; 0 means stored.
         if (v.size() != 1 || v[0] < '0' || v[0] > '9') return "--level takes 0 to 9, not '" + v + "'";
         // Level stays empty without --level, and then the default of 6 applies.
         l.Level = v[0] - '0';
         return std::string();
     },
     "deflate level when packing files, 1 (fastest) to 9\n"
     "(smallest), or 0 to store them; default 6"},
    {"--password", "TEXT", [](const std::string& v, CommandLine& l) { return Set(l.Password, v); },
     "encrypt the packed files with the traditional ZIP encryption;\n"
     "the image asks for TEXT before unzipping. This is weak\n"
     "protection: it keeps out casual readers, not a determined\n"
     "attacker. Not for a ZIP archive given as it is"},
    {"--links", "refuse|follow|skip",
     [](const std::string& v, CommandLine& l) {
         // The message quotes the rejected value; on failure the link mode stays as it was.
         return SetLinks(v, l.Walk.Links) ? "" : "--links takes refuse, follow or skip, not '" + v + "'";
     },
     "what a symbolic link inside a folder becomes: follow (the\n"
     "default, as zip and 7z do) packs what it points to under the\n"
     "link's name, even from outside the folder; skip leaves it out;\n"
     "refuse stops the build, naming every link. The image holds\n"
     "only files and folders. A link that points nowhere, or back\n"
     "to a folder that holds it, stops the build. Paths given on\n"
     "the command line are always followed"},
    {"--mtime", "SECONDS",
     [](const std::string& v, CommandLine& l) {
         // A date set here wins over SOURCE_DATE_EPOCH, which is read only when --mtime was not
         // seen.
         return SetSourceDate(v, l.Walk.SourceDate) ? ""
                                                    : "--mtime takes seconds since 1970-01-01 UTC, not '" + v + "'";
     },
     "a reproducible archive: times later than SECONDS since\n"
     "1970-01-01 UTC become SECONDS, and every time is stored as\n"
     "UTC, so that the same inputs make the same image anywhere.\n"
     "Without it, the SOURCE_DATE_EPOCH environment variable does\n"
     "the same. Encrypted entries start with random bytes: with\n"
     "--password only the headers stay the same"},
    {"--quiet", nullptr,
     [](const std::string&, CommandLine& l) {
         l.Quiet = true;
         return std::string();
     },
     "show no progress"},
    {"--help", nullptr,
     [](const std::string&, CommandLine& l) {
         // -h reaches this row too, because the parser renames it to --help.
         l.Help = true;
         return std::string();
     },
     "this text; also -h"},
    {"--version", nullptr,
     [](const std::string&, CommandLine& l) {
         l.Version = true;
         return std::string();
     },
     "the version of sfxbuild"},
};

const Option* FindOption(const std::string& name) {
    // The search is linear and matches names exactly, so no abbreviation of an option is
    // recognised.
    for (const Option& option : Options)
        if (name == option.Name) return &option;
    return nullptr;
}

// "  --name VALUE", then the help's lines in a column of their own; a name too long to leave
// room before that column stands on a line of its own.
std::string OptionsHelp() {
    // Two spaces plus --stub FILE make a 13-character head, padded with 12 spaces to column 25.
    // Two spaces, --prompt-buttons and its 17-character value make 36, so that option's help
    // starts on the next line after 25 spaces.
    constexpr size_t Column = 25;
    const std::string indent(Column, ' ');
    std::string text;
    for (const Option& option : Options) {
        std::string head = std::string("  ") + option.Name;
        if (option.Value) head += std::string(" ") + option.Value;
        // A head of exactly 25 characters also goes on its own line, since only a shorter one
        // leaves a blank before the column.
        text += head.size() < Column ? head + std::string(Column - head.size(), ' ') : head + "\n" + indent;
        // Each line break in Help starts a new line indented to the column, so the help texts hold
        // bare breaks without indentation.
        for (const char* c = option.Help; *c; c++) text += *c == '\n' ? "\n" + indent : std::string(1, *c);
        text += '\n';
    }
    return text;
}

}  // namespace

std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& line) {
    std::set<std::string> seen;
    // Arguments are taken left to right; every argument that is not an option becomes an input, in
    // the order given.
    for (size_t i = 0; i < args.size(); i++) {
        // An argument shorter than 2 characters, or any word not starting with two dashes, is an
        // input path; -h is the only exception.
        if (args[i].size() < 2 || (args[i].compare(0, 2, "--") != 0 && args[i] != "-h")) {
            line.Inputs.push_back(args[i]);
            continue;
        }
        // "--name=value" and "--name value" alike.
        const size_t equals = args[i].find('=');
        // -h is looked up and recorded as --help, so giving both counts as a repeat.
        const std::string name = args[i] == "-h" ? "--help" : args[i].substr(0, equals);
        const Option* option = FindOption(name);
        if (!option) return "unknown option " + name + " (see --help)";
        // The name is recorded before Repeats is checked; of the rows shown, only --version-info
        // may come again.
        if (!seen.insert(name).second && !option->Repeats) return name + " given twice";
        // A flag option written with a value, such as --auto=1, is refused rather than having its
        // value dropped.
        if (!option->Value && equals != std::string::npos) return name + " takes no value";
        // A valued option given last, with no equals sign, has no value to take.
        if (option->Value && equals == std::string::npos && i + 1 == args.size()) return name + " needs a value";
        // When the value is the next argument, i moves past it, so a value that starts with two
        // dashes is read as text, never as an option.
        const std::string value = !option->Value                 ? ""
                                  : equals != std::string::npos ? args[i].substr(equals + 1)
                                                                : args[++i];
        // The first option that refuses its value ends parsing, though the options before it have
        // already changed line.
        const std::string problem = option->Apply(value, line);
        if (!problem.empty()) return problem;
    }
    // --help and --version return before the environment and every consistency check are looked
    // at, so neither needs --out or an input.
    if (line.Help || line.Version) return "";
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // An unset or empty SOURCE_DATE_EPOCH is ignored; a malformed one is an error only when
    // --mtime has not already set the date.
    if (!seen.count("--mtime") && epoch && *epoch && !SetSourceDate(epoch, line.Walk.SourceDate))
        return std::string("SOURCE_DATE_EPOCH takes seconds since 1970-01-01 UTC, not '") + epoch + "'";
    // These checks run in this order and report only the first that fails. They go by seen
    // wherever a stored value cannot tell given from absent.
    if (seen.count("--span-names") && !line.VolumeSize) return "--span-names needs --span";
    if (line.SetProgram && line.VolumeSize) return "--set-program and --span exclude each other";
    if (line.SetProgram && line.AsFile) return "--set-program and --as-file exclude each other";
    // Arch is nonzero only when --arch was given, so --arch with --stub is refused whichever of
    // the two came first.
    if (line.Arch && !line.StubPath.empty()) return "--stub and --arch exclude each other";
    if (seen.count("--temp") && !seen.count("--run")) return "--temp needs --run";
    if (seen.count("--keep-existing") && seen.count("--overwrite"))
        return "--keep-existing and --overwrite exclude each other";
    if (line.OutPath.empty()) return "no output: give --out FILE";
    if (line.Inputs.empty()) return "nothing to append: give a folder, files and folders, or a ZIP archive";
    // Set stores an empty password as given, so --password with an empty text is refused here;
    // giving no --password at all means no encryption.
    if (seen.count("--password") && line.Password.empty()) return "--password needs a non-empty password";
    // The single input must be the set's last volume; any other count is refused and named in the
    // message.
    if (line.SetProgram && line.Inputs.size() != 1)
        return "--set-program takes one archive, the set's last volume, not " + std::to_string(line.Inputs.size()) +
               " paths";
    return "";
}

// The version macro must expand to a string literal, which is joined with the literals around it
// into one.
const char* VersionText() { return "sfxbuild " KELVOR_VERSION "\n"; }

const char* HelpText() {
    // The text is built once, on the first call, because OptionsHelp is not a constant. Being
    // static, the string keeps the returned pointer valid for the rest of the run.
    static const std::string text =
        "Usage: sfxbuild --out SETUP.exe [options] FOLDER\n"
        "  or:  sfxbuild --out SETUP.exe [options] FILE-OR-FOLDER...\n"
        "  or:  sfxbuild --out SETUP.exe [options] ARCHIVE.zip\n"
        "\n"
        "Makes a Kelvor Self-Extractor image: a copy of the stub with its configuration\n"
        "record filled, a strings block and the archive appended. The result runs on Windows\n"
        "and is also a valid ZIP file.\n"
        "\n"
        "Given one folder, the image unzips what the folder holds (not the folder itself);\n"
        "given several files and folders, or one file that is not a ZIP archive, each by its\n"
        "own name. Files are deflated, or stored when that does not make them smaller;\n"
        "folders, empty ones too, are kept; entries are in byte order of their names. Each\n"
        "file keeps its modification time as a local time of this machine (the image sets it\n"
        "as a local time where it runs), or as UTC with --mtime or SOURCE_DATE_EPOCH; times\n"
        "before 1980 become 1980-01-01 00:00 and times after 2107 become 2107-12-31 23:59:58,\n"
        "the range of the ZIP format's DOS times. Names are stored as UTF-8 and marked so,\n"
        "and come out exactly on any Windows code page and with unzip, 7z, bsdtar and\n"
        "Python's zipfile. Symbolic links are followed (see --links); anything but regular\n"
        "files and folders is refused, as are names that are not UTF-8, longer than 200\n"
        "bytes or that the image would refuse (a device such as CON, a ':' or '..'); a file\n"
        "that cannot be read stops the build.\n"
        "An archive that would need ZIP64 (a file of 4 GiB or more, more than 65,535\n"
        "entries, 4 GiB in all) is refused. Given one file that is a ZIP archive (it ends\n"
        "with an end of central directory record), the image holds that archive as it is.\n"
        "\n"
        "Two stubs come with sfxbuild, built from the same sources; both run on 64-bit\n"
        "Windows, and --arch picks one:\n"
        "  32  32-bit (PE32, i386), the default: for every Windows user, 32-bit Windows\n"
        "      included. The usual choice.\n"
        "  64  64-bit (PE32+, x86-64): for 64-bit Windows that runs no 32-bit programs\n"
        "      (Windows PE boot media, Server Core without WoW64). It does not run on\n"
        "      32-bit Windows.\n"
        "Installed as PREFIX/bin/sfxbuild, sfxbuild finds them in PREFIX/lib/kelvor-sfx/.\n"
        "\n"
        "Options:\n" +
        OptionsHelp() +
        "\n"
        "Run unattended (--auto, or the image started with -auto [FOLDER]), the image waits\n"
        "for nobody: it shows no prompt, asks nothing and shows no box; an error goes to\n"
        "the console (or standard error) as one line. Before -auto, the image takes -o\n"
        "(overwrite existing files), -n (keep them) and -p PASSWORD, which win over what\n"
        "the image was built with. It ends with exit code\n"
        "  0  the files were unzipped (also when existing files were kept), or -info\n"
        "  1  a failure: an error, a damaged or cut image, a missing disk or password\n"
        "  2  the user cancelled: Abort, Cancel, No at the prompt, or the dialog closed\n"
        "     before anything was unzipped\n"
        "or, with --run, the exit code of the program it ran and waited for (1 when that\n"
        "program could not be started).\n"
        "\n"
        "In --prompt and --info, \\n is a line break and \\\\ a backslash. All texts are in the\n"
        "ANSI code page; together they take at most 1,256 bytes.\n"
        "\n"
        "A ZIP archive given as it is must hold stored or deflated entries, optionally with\n"
        "the traditional ZIP encryption, names of 1 to 200 bytes that stay inside the target\n"
        "folder and name no device (CON, NUL, COM1...), folder entries without data, deflate\n"
        "streams that end where their entry's data ends, and no disk spanning (but see\n"
        "--set-program). The builder mends what it can: ZIP64 records and fields are dropped\n"
        "when every size and offset fits 32 bits, and entries in other methods (BZip2, LZMA,\n"
        "XZ, Zstandard, PPMd) are decompressed and deflated again; the Windows builds of\n"
        "sfxbuild cannot decompress them and refuse them. Refused: an archive that needs\n"
        "ZIP64, Deflate64, and an encrypted entry in another method.\n";
    return text.c_str();
}
