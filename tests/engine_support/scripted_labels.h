// Volume labels answered from a script in place of the system's, with every drive asked recorded.
#pragma once
#include <string>
#include <vector>

// The labels of the next questions, in order; null stands for a label that cannot be read.
// A question with no label left fails the test.
void ScriptLabels(std::vector<const char*> labels);
// The drive letters asked about since the last ScriptLabels.
extern std::string DrivesAsked;
