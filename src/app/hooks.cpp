// The native command handler lives in src/commands (dispatch_command); this
// library only gathers the product's hooks for the shell.
#include "src/app/hooks.h"
