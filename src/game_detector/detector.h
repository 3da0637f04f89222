// The game detector: a detached heartbeat thread that, while the running flag
// is set, looks at it every 2 seconds and ends once it finds it clear.
#pragma once

#include "src/game_detector/state.h"

namespace shell {
class App;
}

namespace lumivane {

// Sets the running flag and starts a detector thread, unless the flag is
// already set (then nothing happens and nothing is printed). Takes over the
// application handle and the state reference: the thread keeps both until it
// ends, or they are released at once. A thread that cannot be created is fatal.
void start_detector(shell::App* app, SharedGameDetectorState state);

}  // namespace lumivane
