#pragma once

#include <string>
#include <string_view>

namespace ragy {

// Why bytes that the game cannot read as its score file are no table, told in a player's
// words beside the game's own error text ("Input past end of file"), which says only where the
// reading stopped.
struct TableFault {
  enum class Kind {
    kNone,        // the game reads it
    kEmpty,       // nothing but blanks and line ends
    kNotText,     // control bytes that no text file holds (a picture, an archive)
    kTooFewRows,  // whole rows, fewer than nine
    kCutShort,    // a row with its name and without its count
  };
  Kind kind = Kind::kNone;
  int rows = 0;  // the whole rows found, for kTooFewRows and kCutShort
};

TableFault FaultOfTable(std::string_view bytes);
// The fault in English and in Hungarian, each a clause after "it" / the file ("it is empty").
std::string TableFaultWords(const TableFault& fault);
std::string TableFaultWordsInHungarian(const TableFault& fault);

}  // namespace ragy
