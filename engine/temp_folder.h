// A folder of the image's own under the user's temporary folder, and its removal.
#pragma once

// Makes a new folder of an unpredictable name under the user's temporary folder, never one that
// exists, and makes it TargetFolder; false when that failed, with the reason for GetLastError.
// Elevated, only SYSTEM and Administrators may use it. It is held open until RemoveTempFolder,
// so that no Windows program can rename it. Once made, the same folder serves every later call.
bool CreateTempFolder();
// Removes the folder CreateTempFolder made and everything in it, never following a link or
// junction out of it (a link is removed as a link, or left where the system cannot remove it
// without following it). Returns how many items it had to leave, such as files still in use;
// 0 when no folder was made.
unsigned RemoveTempFolder();
