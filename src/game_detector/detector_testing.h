// Test-only hooks of the detector: a shorter period, and a count of the
// detector threads that are alive.
#pragma once

#include <chrono>

#include "src/game_detector/detector.h"

namespace lumivane::testing {

void start_detector_with_period(shell::App* app, SharedGameDetectorState state,
                                std::chrono::milliseconds period);
int live_detector_threads();

}  // namespace lumivane::testing
