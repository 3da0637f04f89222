#include "src/app/hooks.h"

namespace lumivane {

bool dispatch_command(shell::CommandInvocation&& invocation) {
  (void)invocation;
  return false;
}

}  // namespace lumivane
