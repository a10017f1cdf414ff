// Message boxes answered from a script, with every box's text and type recorded, and the
// console lines of unattended runs.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct BoxSeen {
    std::string Text;
    unsigned Type;
};

// Every box shown since the last ResetBoxes.
extern std::vector<BoxSeen> BoxesSeen;
// Every console line written since the last ResetBoxes.
extern std::vector<std::string> ConsoleLinesSeen;

// The answers to the next questions, in order: a button id each (IDYES, IDNO, ...).
// Boxes with only an OK button need none; a question with no answer left fails the test.
void ScriptAnswers(std::vector<int> answers);
void ResetBoxes();
