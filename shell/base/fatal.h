// Fatal errors: the one way the process stops on a failure it cannot answer.
//
// A fatal error writes a report (the failing thread's name, the source location
// and the message) to standard error and aborts at once. Nothing unwinds, no
// clean-up runs, and nothing can catch it: callers never have to handle a lock
// or a state left behind by a failed holder.
#pragma once

#include <string_view>

namespace shell {

// The builtins (GCC and clang alike) name the caller's file and line; they
// stand in for std::source_location, which clang 14 lacks with libstdc++ 12.
[[noreturn]] void fatal(std::string_view message, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE());

}  // namespace shell
