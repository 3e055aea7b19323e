#pragma once

#include <string>
#include <string_view>

namespace ragy {

// Gives each of the standard descriptors 0, 1 and 2 that is closed /dev/null, so that no file
// or connection the program opens later takes its number: with descriptor 1 closed, the X
// connection would get it and a line for standard output would go into the X stream. It runs
// first in main, before anything is opened. `closed[fd]` tells which ones were closed; false
// (with `error` set) when /dev/null cannot be opened.
bool FillClosedStandardStreams(bool (&closed)[3], std::string& error);

// A write that cannot be done fails with an error instead of ending the program by a signal:
// to a pipe whose reader has gone (`ragyinta | true`: EPIPE, not SIGPIPE), past the file-size
// limit of `ulimit -f` (EFBIG, not SIGXFSZ), such as a long recording's. The writer reports the
// failure in its own way; a message nobody reads, or a recording lost, never ends a game.
void IgnoreWriteSignals();

// Writes all of `text` to the descriptor; false with `error` set to the system's reason when it
// cannot. For output that is the run's product (--help, --version), whose loss is a failure.
bool WriteAll(int fd, std::string_view text, std::string& error);

}  // namespace ragy
