// The desktop client's composition of the shell: the six service plugins in
// their start order, the game detector's state, the native command handler
// and close-to-tray. The program and the programs that drive it as it really
// runs (end-to-end harnesses, the start-up probe) all build it here, so they
// cannot drift apart; each passes its own set-up hook.
#pragma once

#include "shell/app/app.h"
#include "src/game_detector/state.h"

namespace lumivane {

// A builder holding everything above, with `setup` as its set-up hook (the
// program passes setup_app from src/tray/tray.h).
shell::AppBuilder assemble_app_builder(SharedGameDetectorState detector_state, shell::SetupHook setup);

}  // namespace lumivane
