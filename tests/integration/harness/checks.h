// Check lines for the harness programs: "ok - <name>" or "not ok - <name>"
// with what was expected and what came, one log line each, and the exit
// status that tells the driving script whether anything failed.
#pragma once

#include <string>

#include "page_driver.h"

namespace shell {
class App;
}

namespace harness {

void report(const std::string& name, bool ok, const std::string& detail);
// Passes when the script succeeded and its JSON text is exactly `expected`.
void expect(const std::string& name, const ScriptResult& got, const std::string& expected);
// Prints "<n> failure(s)" and asks `app` to exit with 0 when nothing failed, 1 otherwise.
void finish_checks(shell::App& app);

}  // namespace harness
