// Command-line parsing and its help text.
#include "tools/build_options.h"
#include <set>
#include "image/sfx_config.h"

namespace {

// "\n" in prompt and information texts is a line break; "\\" keeps a backslash.
std::string Unescape(const std::string& text) {
    std::string out;
    // Only a backslash before n, or before another backslash, is an escape, and i++ skips the
    // escaped character. Backslash-n becomes a line break and two backslashes become one;
    // backslash-t, or a backslash at the very end, stays as written.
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
    // ok is the default and sets no bit; the other values only add bits, so flags set by earlier
    // options stay.
    if (value == "ok") return true;
    // okcancel adds SfxPromptOkCancel on top of the bit that yesno sets.
    if (value == "yesno") flags |= SfxPromptAsks;
    else if (value == "okcancel") flags |= SfxPromptAsks | SfxPromptOkCancel;
    else return false;
    return true;
}

bool SetCrc(const std::string& value, CrcCoverage& crc) {
    // Any other word leaves crc unchanged and returns false, so the caller can quote the word in
    // its message.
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
    // The loop stops once number passes 0xFFFFFFFF, so it cannot overflow 64 bits; any digits left
    // over fall into the suffix and are refused. For 99999999999 the loop stops after ten digits,
    // leaving 9 as the suffix.
    for (; digits < value.size() && value[digits] >= '0' && value[digits] <= '9' && number <= 0xFFFFFFFF; digits++)
        number = number * 10 + static_cast<unsigned>(value[digits] - '0');
    const std::string suffix = value.substr(digits);
    // A value with no leading digits is refused, and so is any suffix other than none, k or M; the
    // suffix letters match only in that exact case.
    if (digits == 0 || (suffix != "" && suffix != "k" && suffix != "M")) return false;
    // The shift applies the unit: 4096k is 4194304 bytes and 4095M is 4293918720, while 4096M is
    // 2^32 and fails the range check below.
    number <<= suffix == "k" ? 10 : suffix == "M" ? 20 : 0;
    // Zero is refused as a size, so a VolumeSize of 0 can only mean that --span was not given.
    if (number == 0 || number > 0xFFFFFFFF) return false;
    size = static_cast<uint32_t>(number);
    return true;
}

}  // namespace

std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& line) {
    SfxSettings& settings = line.Settings;
    std::set<std::string> seen;
    // Arguments are read left to right. A valued option takes the next argument whatever it looks
    // like, so --prompt --auto makes --auto the prompt text.
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        // Anything that does not start with two dashes is the archive path, single-dash words
        // included; a second such argument is an error.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!line.ArchivePath.empty()) return "one archive only: '" + line.ArchivePath + "' and '" + arg + "'";
            line.ArchivePath = arg;
            continue;
        }
        // Every option may appear only once, flags included: a second --auto is refused before it
        // is handled.
        if (!seen.insert(arg).second) return arg + " given twice";
        if (arg == "--help") { line.Help = true; continue; }
        if (arg == "--auto") { settings.Flags |= SfxAutoMode; continue; }
        if (arg == "--overwrite") { settings.Flags |= SfxOverwriteWithoutPrompt; continue; }
        if (arg == "--password-protected") { settings.Flags |= SfxPasswordProtected; continue; }
        if (arg == "--caption-as-title") { settings.Flags |= SfxCaptionAsTitle; continue; }
        if (arg == "--set-program") { line.SetProgram = true; continue; }

        // Only these options take a value; each flag option above has already continued the loop.
        static const std::set<std::string> valued = {"--stub",    "--out",  "--folder",       "--prompt",
                                                      "--info",    "--caption", "--prompt-buttons", "--crc",
                                                      "--span",    "--span-names"};
        if (!valued.count(arg)) return "unknown option " + arg + " (see --help)";
        // The value must follow as an argument of its own, so a valued option given last is an
        // error.
        if (i + 1 == args.size()) return arg + " needs a value";
        const std::string& value = args[++i];
        if (arg == "--stub") line.StubPath = value;
        else if (arg == "--out") line.OutPath = value;
        else if (arg == "--folder") settings.Folder = value;
        else if (arg == "--prompt") settings.Prompt = Unescape(value);
        else if (arg == "--info") settings.Info = Unescape(value);
        else if (arg == "--caption") {
            settings.Caption = value;
            // --caption also sets the custom caption flag, even for an empty text.
            settings.Flags |= SfxCustomCaption;
        } else if (arg == "--prompt-buttons") {
            if (!SetButtons(value, settings.Flags))
                return "--prompt-buttons takes ok, yesno or okcancel, not '" + value + "'";
        } else if (arg == "--span") {
            if (!SetVolumeSize(value, line.VolumeSize))
                return "--span takes a size of 1 byte to 4 GiB - 1, in bytes or with a k or M suffix, not '" + value +
                       "'";
        } else if (arg == "--span-names") {
            if (value != "zip" && value != "exe") return "--span-names takes zip or exe, not '" + value + "'";
            // Both zip and exe mark --span-names as given for the --span check below; only exe
            // sets ExeVolumes.
            line.ExeVolumes = value == "exe";
        } else if (!SetCrc(value, settings.Crc)) {
            return "--crc takes none, whole or after-headers, not '" + value + "'";
        }
    }
    // With --help no other check runs, so a help request needs no stub, output or archive.
    if (line.Help) return "";
    // VolumeSize is nonzero only after a valid --span.
    if (seen.count("--span-names") && !line.VolumeSize) return "--span-names needs --span";
    if (line.SetProgram && line.VolumeSize) return "--set-program and --span exclude each other";
    // The stub, the output and the archive are checked in that order, and only the first one
    // missing is reported.
    if (line.StubPath.empty()) return "no stub: give --stub FILE";
    if (line.OutPath.empty()) return "no output: give --out FILE";
    if (line.ArchivePath.empty()) return "no archive: give the ZIP file to append";
    return "";
}

// The help is one string literal, so the returned pointer stays valid for the whole run.
const char* HelpText() {
    return "Usage: sfxbuild --stub STUB.exe --out SETUP.exe [options] ARCHIVE.zip\n"
           "\n"
           "Makes a Kelvor Self-Extractor image: a copy of the stub with its configuration\n"
           "record filled, a strings block and the archive appended. The result runs on Windows\n"
           "and is also a valid ZIP file.\n"
           "\n"
           "Two stubs are built from the same sources; both run on 64-bit Windows:\n"
           "  build/win32/kelvor_stub.exe  32-bit (PE32, i386): for every Windows user,\n"
           "                               32-bit Windows included. The usual choice.\n"
           "  build/win64/kelvor_stub.exe  64-bit (PE32+, x86-64): for 64-bit Windows that runs\n"
           "                               no 32-bit programs (Windows PE boot media, Server\n"
           "                               Core without WoW64). It does not run on 32-bit Windows.\n"
           "\n"
           "Options:\n"
           "  --stub FILE            the stub program to copy (required), either of the above\n"
           "  --out FILE             the image to write (required)\n"
           "  --folder TEXT          default target folder, at most 260 characters; \".\" is the\n"
           "                         folder that holds the image; none: the stub proposes one\n"
           "  --prompt TEXT          message shown before the main dialog, at most 513 characters\n"
           "  --prompt-buttons ok|yesno|okcancel\n"
           "                         the prompt's buttons (default ok); with yesno or okcancel,\n"
           "                         No or Cancel ends the program\n"
           "  --caption TEXT         caption of the prompt, at most 64 characters\n"
           "  --caption-as-title     the caption is also the main dialog's title (\"Setup\" without\n"
           "                         --caption)\n"
           "  --info TEXT            text that the image shows when run with -info, at most 511\n"
           "                         characters\n"
           "  --auto                 unzip without waiting for the user (the image's command line\n"
           "                         can still say NOAUTO); the exit code tells what happened\n"
           "  --overwrite            the \"overwrite files without prompting\" box starts checked\n"
           "  --password-protected   ask for the password before unzipping; set by itself when\n"
           "                         any entry of the archive is encrypted\n"
           "  --crc none|whole|after-headers\n"
           "                         what the start-up CRC check covers: nothing, the whole\n"
           "                         program part, or the program part after the PE headers\n"
           "                         (default). Code signing changes two fields of the PE\n"
           "                         headers and adds the signature after the archive: an image\n"
           "                         made with whole refuses to start once signed\n"
           "  --span SIZE            split the archive into a set spanned over several disks, each\n"
           "                         volume file at most SIZE bytes (k: 1024, M: 1048576). For\n"
           "                         --out DIR/SETUP.EXE the files go to DIR/disk1/, DIR/disk2/, ...,\n"
           "                         all named SETUP.EXE or SETUP.ZIP; the disks must be labelled\n"
           "                         PKBACK# 001, PKBACK# 002, ..., as the output lists\n"
           "  --span-names zip|exe   the volumes' extension (default zip). zip: disk 1 holds\n"
           "                         SETUP.EXE and the first volume SETUP.ZIP, the other disks\n"
           "                         SETUP.ZIP, every volume an ordinary split ZIP part. exe:\n"
           "                         SETUP.EXE on every disk, disk 1's being the program and the\n"
           "                         first volume, within SIZE; such a disk 1 cannot be signed\n"
           "  --set-program          write only disk 1's SETUP.EXE (to DIR/disk1/) for a set with\n"
           "                         .ZIP volumes that another tool split; ARCHIVE is the set's\n"
           "                         last volume, which must hold the whole central directory.\n"
           "                         Each of the set's volumes goes on its disk as SETUP.ZIP\n"
           "  --help                 this text\n"
           "\n"
           "Run unattended (--auto, or the image started with -auto [FOLDER]), the image ends\n"
           "with exit code\n"
           "  0  the files were unzipped (also when some overwrites were declined), or -info\n"
           "  1  a failure: an error box, a damaged or cut image, a missing disk\n"
           "  2  the user cancelled: Abort, Cancel, No at the prompt, or the dialog closed\n"
           "     before anything was unzipped\n"
           "\n"
           "In --prompt and --info, \\n is a line break and \\\\ a backslash. All texts are in the\n"
           "ANSI code page; together they take at most 1,256 bytes.\n"
           "\n"
           "The archive must hold only stored or deflated entries, optionally with the\n"
           "traditional ZIP encryption, names of 1 to 200 bytes that stay inside the target\n"
           "folder and name no device (CON, NUL, COM1...), folder entries without data,\n"
           "deflate streams that end where their entry's data ends, no ZIP64 records and no\n"
           "disk spanning (but see --set-program).\n";
}
