#include "checks.h"

#include "shell/app/app.h"
#include "shell/base/log_line.h"

namespace harness {
namespace {

int failures = 0;

}  // namespace

void report(const std::string& name, bool ok, const std::string& detail) {
  if (!ok) ++failures;
  shell::write_log_line((ok ? "ok - " : "not ok - ") + name + (ok ? "" : "\n    " + detail));
}

void expect(const std::string& name, const ScriptResult& got, const std::string& expected) {
  report(name, got.ok && got.text == expected,
         "expected: " + expected + "\n    got: " + (got.ok ? "" : "error: ") + got.text);
}

void finish_checks(shell::App& app) {
  shell::write_log_line(std::to_string(failures) + " failure(s)");
  shell::request_exit(app, failures == 0 ? 0 : 1);
}

}  // namespace harness
