// Keeps the window alive during a run and turns input aimed at the dialog into a question.
#pragma once

// Empties the thread's queue; true when the user has confirmed an abort.
bool PollForAbort();
