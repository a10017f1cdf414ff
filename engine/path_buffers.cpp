// Storage of the entry's path buffers and the target folder.
#include "engine/target_path.h"

char EntryPath[EntryPathSize];
char CurrentName[EntryPathSize];
char TargetFolder[TargetFolderSize];
wchar_t WideEntryPath[EntryPathSize];
bool EntryNameIsWide;
