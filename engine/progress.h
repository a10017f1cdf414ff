// What a run tells the user as it goes. The dialog shows it (ui/progress_view.cpp): the engine
// never draws.
#pragma once

// Moves the meter to the run's percentage when the meter is shown, and repaints it at once.
void ShowMeterPosition();
// Puts text in the status line, which shows while the meter does not.
void ShowStatusText(const char* text);
