// Fatal errors: the one way the process stops on a failure it cannot answer.
//
// A fatal error writes a report (the failing thread's name, the source location
// and the message) to standard error and aborts at once. Nothing unwinds, no
// clean-up runs, and nothing can catch it: callers never have to handle a lock
// or a state left behind by a failed holder.
#pragma once

#include <source_location>
#include <string_view>

namespace shell {

[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

}  // namespace shell
