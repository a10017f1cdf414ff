// The main dialog's controls that show a run's progress.
#pragma once

enum : int { StatusLineId = 109, MeterId = 201 };
