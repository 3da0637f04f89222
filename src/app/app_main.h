// The process entry of the desktop client: everything before the event loop
// takes the main thread over. Never returns.
#pragma once

#include <span>

namespace lumivane {

[[noreturn]] void app_main(std::span<char* const> argv);

}  // namespace lumivane
