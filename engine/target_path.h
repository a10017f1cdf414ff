// Turning entry names into paths under the target folder, and making their folders.
#pragma once

// Replaces a file entry's stored name with its full target path.
void BuildTargetPath();
// Creates the missing folders of the entry's path: of a file entry's built path, or of a
// directory entry's stored name, the directory itself included. Refuses a path through a link
// below the target folder, and a file entry's path that is a link. Each folder from the target
// folder down is held open while entries go into it or below it, so that no other program can
// swap it (see HoldFolder); during a run it is looked at once, when the run first goes into it.
// A caller outside a run lets go of them with ForgetCheckedFolders.
void CreateFolders(bool directoryEntry);
// Whether an item just opened by its path, in the folder CreateFolders made ready, really lies
// there: a program that passes by share modes may still have swapped a folder on the way.
bool LiesInEntryFolder(void* item);
// Ends the run with the box that a folder on the way to CurrentName was changed.
[[noreturn]] void RefuseChangedFolder();
// Whether something stood at the file entry's path when CreateFolders last looked at one: set
// there for each file entry, read by ConfirmOverwrite.
extern bool EntryTargetExists;
// Starts a run's checks afresh, letting go of the folders held: the target folder may be another
// one, and after a run nothing stays held.
void ForgetCheckedFolders();
// Ends the run with the box that names the entry in CurrentName as unsafe.
[[noreturn]] void RefuseEntry();
