// The label question of the tests: records the drive, then answers from the script.
#include "tests/engine_support/scripted_labels.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <deque>
#include "engine/spanned_volumes.h"

std::string DrivesAsked;

namespace {

std::deque<const char*> Labels;

}  // namespace

void ScriptLabels(std::vector<const char*> labels) {
    Labels.assign(labels.begin(), labels.end());
    DrivesAsked.clear();
}

bool QueryVolumeLabel(char driveLetter, char* label, unsigned size) {
    DrivesAsked += driveLetter;
    if (Labels.empty()) {
        ADD_FAILURE() << "unexpected label question for drive " << driveLetter;
        return false;
    }
    const char* answer = Labels.front();
    Labels.pop_front();
    if (!answer) return false;
    lstrcpynA(label, answer, static_cast<int>(size));
    return true;
}
