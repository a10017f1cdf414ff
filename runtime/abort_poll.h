// Keeps the window alive during a run and turns input aimed at the dialog into a question.
#pragma once

// Empties the thread's queue; true when the user has confirmed an abort. Looks at the
// queue at most every few milliseconds.
bool PollForAbort();

// Makes the next poll look at once: a run starts answering input from its first block.
void StartAbortPolling();
