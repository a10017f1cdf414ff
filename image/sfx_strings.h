// The five configuration strings a builder writes before the archive.
#pragma once

constexpr unsigned CustomCaptionSize = 65, InfoTextSize = 512, StartupPromptSize = 514;

extern char* CustomCaption;  // CustomCaptionSize bytes, made at start-up
extern char* InfoText;       // InfoTextSize bytes, made at start-up
extern char* StartupPrompt;  // StartupPromptSize bytes, only while there is a prompt to show

// Reads the block at StringsOffset into TargetFolder, StartupPrompt, CustomCaption and
// InfoText; strings longer than their buffers are cut to fit.
void ReadSfxStrings();
