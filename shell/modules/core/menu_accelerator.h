// Menu accelerators as pages write them ("CmdOrCtrl+Shift+Q", "Alt+F4") in
// GTK's notation ("<Control><Shift>q"), which the menu code then parses.
// Pure text work, so it is tested without a display.
#pragma once

#include <string>
#include <string_view>

#include "shell/base/result.h"

namespace shell {

// GTK notation passes through unchanged when it starts with "<". Otherwise
// the text is modifiers and one key joined by "+"; Cmd, Ctrl and their
// "CmdOrCtrl" forms mean Control here, Option means Alt, Meta means Super.
Result<std::string> gtk_accelerator_notation(std::string_view accelerator);

}  // namespace shell
