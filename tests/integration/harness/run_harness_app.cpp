/*
 * Builds the app from the moved builder and context, then runs it; on a build error prints the
 * message and exits with status 2.
 */
#include "run_harness_app.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace harness {

void run_harness_app(shell::AppBuilder&& builder, shell::AppContext&& context) {
  auto app = shell::build_app(std::move(builder), std::move(context));
  if (!app) {
    std::fprintf(stderr, "build failed: %s\n", app.error().c_str());
    std::exit(2);
  }
  shell::run_app(std::move(app).value());
}

}  // namespace harness
