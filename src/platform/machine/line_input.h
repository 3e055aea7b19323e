#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ragy {

// The field that an entered line gives, as the line input reads one field: leading blanks
// dropped; a line that then starts with a double quote gives the text up to the next quote
// (or the end), after which only blanks may follow; any other line gives its text without
// trailing blanks, which must hold no comma and, since the score file could not hold it, no
// double quote. std::nullopt for a line that is refused ("Redo from start").
std::optional<std::string> AcceptedField(std::string_view line);

}  // namespace ragy
