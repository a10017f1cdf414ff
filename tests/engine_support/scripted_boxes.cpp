// The box function of the tests: records, then answers from the script; and the console
// lines, recorded.
#include "tests/engine_support/scripted_boxes.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <deque>
#include "runtime/console_line.h"
#include "runtime/message_box.h"

std::vector<BoxSeen> BoxesSeen;
std::vector<std::string> ConsoleLinesSeen;

namespace {

std::deque<int> Answers;

}  // namespace

void ScriptAnswers(std::vector<int> answers) { Answers.assign(answers.begin(), answers.end()); }

void ResetBoxes() {
    BoxesSeen.clear();
    ConsoleLinesSeen.clear();
    Answers.clear();
}

int ShowMessageBox(const char* text, unsigned type) {
    BoxesSeen.push_back({text, type});
    if ((type & MB_TYPEMASK) == MB_OK) return IDOK;
    if (Answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return IDCANCEL;
    }
    int answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void WriteConsoleLine(const char* text) { ConsoleLinesSeen.push_back(text); }
