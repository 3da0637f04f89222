// The log writer: whole lines on standard output, one write(2) each.
//
// A line reaches standard output the moment it is written, also when standard
// output is a pipe or a file (there is no buffering to flush). A failed write
// (for example a pipe whose reader has gone; SIGPIPE is ignored) is fatal.
#pragma once

#include <string_view>

namespace shell {

// Writes `text` followed by a line feed.
void write_log_line(std::string_view text);

}  // namespace shell
