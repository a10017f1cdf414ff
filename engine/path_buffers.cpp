// Storage of the entry's path buffers and the target folder.
#include "engine/path_buffers.h"

char EntryPath[EntryPathSize];
char TargetFolder[TargetFolderSize];
wchar_t WideEntryPath[EntryPathSize];
bool EntryNameIsWide;
