// The dialogs' control ids, shared by the dialog templates and the code that drives them.
#pragma once

enum ControlId : int {
    // The dialog manager sends these for Enter and Esc (IDOK and IDCANCEL).
    OkButtonId = 1,
    CancelButtonId = 2,
    // The main dialog.
    InstructionTextId = 101,
    OverwriteBoxId = 102,
    RunCommandTextId = 103,  // with RunBoxId: the program run after unzipping, when the image names one
    HelpId = 104,
    FolderLabelId = 105,
    FolderEditId = 106,
    StatusLineId = 109,
    RunBoxId = 111,
    AboutId = 112,
    ArchiverId = 113,
    BrowseId = 115,
    MeterId = 201,
    // The password dialog.
    PasswordTextId = 401,
    PasswordEditId = 402,
};
