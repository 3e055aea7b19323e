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

// A reader that has gone away (`ragyinta | true`) makes a write to the pipe fail with EPIPE
// instead of ending the program by SIGPIPE: a message that nobody reads never ends a game.
void IgnoreBrokenPipes();

// Writes all of `text` to the descriptor; false with `error` set to the system's reason when it
// cannot. For output that is the run's product (--help, --version), whose loss is a failure.
bool WriteAll(int fd, std::string_view text, std::string& error);

}  // namespace ragy
