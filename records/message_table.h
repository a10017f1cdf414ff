// The program's texts by index.
#pragma once

enum MessageIndex : int {
    MsgIncomplete = 0,
    MsgInsertDisk = 1,
    MsgBadDiskLabel = 4,
    MsgNoPassword = 5,
    MsgWrongPassword = 6,
    MsgNoAuto = 7,
    MsgSetup = 8,
    MsgAuto = 9,
    MsgNeedsWindows95 = 10,
    MsgAbortQuestion = 11,
    MsgUnzipAborted = 13,
    MsgOverwriteQuestion = 16,
    MsgNoFolder = 17,
    MsgFilesUnzipped = 21,
    MsgInstructions = 22,
    MsgArchiverMissing = 27,
    MsgCannotCreateFile = 28,
    MsgUnsupportedMethod = 29,
    MsgBadCrc = 30,
    MsgInvalidHeader = 31,
    MsgCannotCreateFolder = 32,
    MsgUnzipping = 34,
    MsgWriteError = 35,
    MsgReadError = 36,
    MsgIoError = 37,
    MsgLongInstructions = 38,
    MsgImageDamaged = 39,
    MsgUnsafeName = 40,
    MsgCreatedBy = 43,
    MsgInvalidDrive = 45,
    MsgUnzipToFolder = 48,
    MsgTemp = 49,
    MsgNameTooLong = 50,
    MsgThisFile = 51,
};

constexpr int MessageCount = 52;
constexpr int MainDialogTemplateIndex = 52;
constexpr unsigned MessageBlockSize = 5619;

// The unpacked texts and main dialog template, from start-up to teardown.
extern unsigned char* MessageBlock;

// Text number index (0 to 51), or the main dialog template for 52.
const char* MessageText(int index);

// Texts kept outside the table: needed before it exists, or added beside it.
constexpr char HeaderCorruptText[] =
    "Kelvor Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
constexpr char UnnamedPathText[] =
    "Kelvor cannot be started on %s: its path holds characters\nthat the system's code page cannot show.";
constexpr char UnsupportedFolderText[] =
    "The selected folder contains unsupported\ncharacters, please choose a different folder.";
constexpr char RunBoxText[] = "&Run when the files are unzipped:";
constexpr char TempInstructionsText[] =
    "The files of %s are unzipped into a temporary folder, where the program below is run. The folder is removed "
    "afterwards.";
// The name is cut to fit MessageBuffer with the reason.
constexpr char CannotStartProgramText[] = "Cannot start %.200s:\n%s";
// The program's entry was kept, skipped or not written whole, or its file changed since.
constexpr char ProgramNotUnzippedText[] =
    "Cannot start %.200s:\nit is not the file this run unzipped (an existing file was kept, or it was not written).";
constexpr char ScriptExpandsText[] =
    "Cannot start %.200s:\nits command line would hold a '%%', which cmd.exe would replace.";
constexpr char TempFolderFailedText[] = "Cannot create a temporary folder to unzip into:\n%s";
constexpr char TempFolderLeftText[] = "Some items are in use and stay in the temporary folder\n%s";
// An entry whose data makes more or fewer bytes than its headers list: every other tool
// writes the listed size, so the file would differ from what they show.
constexpr char WrongSizeText[] =
    "ZIP damaged: file %s: its data does not make the %lu bytes listed for it.  Possible cause: file transfer error.";
// A folder swapped for a link while the run went into it: what was made elsewhere is deleted.
constexpr char FolderChangedText[] =
    "A folder on the way to \"%s\" was changed by another program during the unzip: it would lie outside the "
    "folder to unzip to.  Unzip operation cancelled.";
// Unattended, a file already there is kept unless the image or its command line said otherwise.
constexpr char KeptFileText[] = "File %s already exists: kept.";
