#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/byte_source.h"
#include "state/score_table.h"

namespace ragy {

// The bytes of the score file: nine records of a name and a count, read by the rules of
// comma-separated, optionally quoted fields, and written one record a line as
// "name"," count" CR LF. These work on bytes alone, so the reader can be fuzzed.

// Rows 1..9 from the file's bytes; std::nullopt when the data end before one of the 18
// fields begins. Rows 0 and 10 stay empty.
std::optional<ScoreRows> ParseScoreFile(std::string_view bytes);
// The same from bytes read in pieces: it stops after the ninth record and holds a small fixed
// amount whatever the file's size. A field longer than kFieldLimit keeps its first kFieldLimit
// bytes (a longer name is cut there; a count's numeral is never that long).
std::optional<ScoreRows> ParseScoreFile(ByteSource& source);
inline constexpr std::size_t kFieldLimit = 64 * 1024;
// How many of the 18 fields of the nine records the same reader finds in the bytes (18 at most).
int ScoreFieldsFound(std::string_view bytes);
// Rows 1..9 as the file's bytes. Every table that ParseScoreFile gives, and every name the
// name entry accepts, reads back unchanged.
std::string FormatScoreFile(const ScoreRows& rows);

// The value of a count field's text: the numeral at its start after leading blanks, in single
// precision; 0 when there is none. A numeral beyond single precision gives the largest value of
// that sign, so every count is a finite value that can be written back.
float ReadCount(std::string_view text);
// The count text written to the file: the number-text form (" 57"), and for the rare value
// that seven significant digits cannot hold, the shortest fixed form that reads back unchanged.
std::string CountText(float value);

}  // namespace ragy
