#include "platform/shared/english_words.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "platform/machine/status_words.h"

namespace ragy {
namespace {

// clang-format off
constexpr EnglishWords kTable[] = {
    // The instructions.
    {"R a g y i n t a", "Ragyinta"},
    {"Feladatod: Egy 13x7 játékmezőn felgyújtani a lámpákat.\n"
     "Minden kacsoláskor a felgyújtott lámpa szomszédai is\n"
     "megváltoztatják fényességüket .A játékban 3-3 esetben\n"
     "kell felkapcsolnod a lámpákat.Az első három esetben\n"
     "nincs nehezités.Előbb 81 majd 82 illetve 83 világító\n"
     "lámpa jelent győzelmet.A negyedik táblától kezdve\n"
     "külön nehezitést jelent, hogy az első és az azt követő\n"
     "minden harmadik lépés után a program egy lámpa állapotát\n"
     "átállítja.\n"
     "Ha ügyes voltál, a játék végén feliratkozhatsz a leg-\n"
     "jobbak közé. Elakadás esetén gombnyomásra mindent\n"
     "előről kezdhetsz. Jó szórakozást !",
     "Your task: light the lamps on a board of 13 by 7. Every switching also changes the lamps "
     "around the one switched: those that were on go off, the others come on. The game has two "
     "halves of three boards, and in each 81, then 82, then 83 lit lamps win. The first half "
     "has no handicap; from the fourth board on the program flips one random lamp by itself, "
     "once as the fourth board begins and then after every third of your switchings. If you "
     "did well, at the end of the game you may write your name among the best. If you get "
     "stuck, a key (F10) starts everything again. "
     "Have fun!"},
    {"A folytatáshoz nyomj meg egy gombot !", "Press a key to go on!"},
    // The board's screen: the key boxes, the panel left of the field and the keys right of it.
    {kGiveUpBoxWords, "Give up: F10"},
    {kQuitBoxWords, "Quit: F12"},
    {"Lámpák", "Lamps"},
    {"------", ""},
    {"Vilá-\ngítson!", "Light:"},
    {"min:", "at least", true},
    {"Most\nvilágít\n#", "Lit now:"},
    {"Kell\n#", "Still needed:"},
    {"Fel:↑", "Up: ↑"},
    {"Le :↓", "Down: ↓"},
    {"Jobbra:\n->", "Right: →"},
    {"Balra :\n<-", "Left: ←"},
    {"Váltó :\nSpace", "Switch: Space"},
    {"Ez sikerült !", "You did it! Press a key for the next board."},
    {"Gratulálok !", "Congratulations! Press a key to go on."},
    // The end of the game: the table of the best results, the name, the new-game question.
    {"E r e d m é n y e k !", "Results!"},
    {"Nevek", "Names"},
    {"Kapcsolások száma", "Number of switchings"},
    {"# átkapcsolásra volt szükséged !", "You needed {} switchings!"},
    {"Feliratkozhatsz a legjobbak közé !", "You may write your name among the best!"},
    {"A neved?", "Your name? (type it, then Enter)", true},
    {"Redo from start", "Redo from start: a comma needs the name in double quotes"},
    {"UJ JÁTÉK (I/N)", "NEW GAME (I yes / N no)"},
    // The error report.
    {"Path not found", "Path not found: the table's folder cannot be reached"},
    {"Path/File access error", "Path/File access error: the table's folder or file may not be used"},
    {"File not found", "File not found: there is no table of the best results"},
    {"Input past end of file", "Input past end of file: the table of the best results is cut short"},
    {"Disk full", "Disk full: the table of the best results could not be written"},
    {"Illegal function call", "Illegal function call: the keyboard has no F11 and F12"},
    {"Hit any key to return to system", "Hit any key to return to system"},
};
// clang-format on

// A row's pieces: its words between runs of two blanks or more, each with the byte it starts at.
struct Piece {
  std::string text;
  std::size_t start = 0;
};
std::vector<Piece> PiecesOf(std::string_view row) {
  std::vector<Piece> pieces;
  std::size_t at = 0;
  while (at < row.size()) {
    at = row.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    std::size_t end = row.find("  ", at);
    if (end == std::string_view::npos) end = row.size();
    std::string_view piece = row.substr(at, end - at);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    pieces.push_back({std::string(piece), at});
    at = end;
  }
  return pieces;
}

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return lines;
    at = end + 1;
  }
}

bool IsNumber(std::string_view piece) {
  return piece.find_first_not_of("0123456789.-+E ") == std::string_view::npos;
}

}  // namespace

std::span<const EnglishWords> EnglishTable() { return kTable; }

EnglishReading ReadInEnglish(const ScreenText& screen, bool boardScreen) {
  EnglishReading reading;
  std::vector<std::vector<Piece>> rows;
  const std::string shown = ShownLines(screen);
  for (std::string_view row : LinesOf(shown)) rows.push_back(PiecesOf(row));
  std::vector<std::vector<bool>> covered;
  for (const auto& pieces : rows) covered.emplace_back(pieces.size(), false);

  struct Found {
    int block;  // on the board's screen: the key boxes, the panel, the messages, the keys' legend
    std::size_t row, start;
    FoundWords words;
  };
  std::vector<Found> found;
  for (const EnglishWords& words : kTable) {
    if (words.shown == kGiveUpBoxWords || words.shown == kQuitBoxWords) {
      if (boardScreen) found.push_back({0, 0, 0, {&words, ""}});
      continue;
    }
    const std::vector<std::string_view> lines = LinesOf(words.shown);
    // The piece of `row` that line `line` of the text matches, and the figures or the player's
    // words it brings.
    const auto matches = [&](std::size_t row, std::size_t line,
                             std::string& figures) -> std::optional<std::size_t> {
      const bool last = line + 1 == lines.size();
      for (std::size_t i = 0; i < rows[row].size(); ++i) {
        const std::string& piece = rows[row][i].text;
        if (lines[line] == "#" && IsNumber(piece)) {
          figures += (figures.empty() ? "" : " ") + piece;
          return i;
        }
        if (lines[line].starts_with("# ")) {
          if (i == 0 || piece != lines[line].substr(2) || !IsNumber(rows[row][i - 1].text)) continue;
          figures += (figures.empty() ? "" : " ") + rows[row][i - 1].text;
          return i;
        }
        if (piece == lines[line]) return i;
        if (last && words.rest && piece.starts_with(lines[line])) {
          std::string_view rest = std::string_view(piece).substr(lines[line].size());
          while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
          figures += (figures.empty() || rest.empty() ? "" : " ") + std::string(rest);
          return i;
        }
      }
      return std::nullopt;
    };
    bool once = false;
    for (std::size_t row = 0; row + lines.size() <= rows.size(); ++row) {
      std::string figures;
      std::vector<std::optional<std::size_t>> at;
      for (std::size_t line = 0; line < lines.size(); ++line) {
        const std::optional<std::size_t> piece = matches(row + line, line, figures);
        // A number not written yet (the counters before the first switching) is no text.
        if (!piece && lines[line] != "#") break;
        at.push_back(piece);
      }
      if (at.size() != lines.size()) continue;
      for (std::size_t line = 0; line < lines.size(); ++line) {
        if (at[line]) covered[row + line][*at[line]] = true;
      }
      // A text shown twice (the name's prompt after a refused line) is told once.
      if (!once) {
        const std::size_t start = rows[row][*at[0]].start;
        const int block = !boardScreen ? 1 : start < 8 ? 1 : start < 30 ? 2 : 3;
        found.push_back({block, row, start, {&words, figures}});
      }
      once = true;
    }
  }
  // From the top down; on the board's screen the panel, the messages and the legend each whole.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.block != b.block) return a.block < b.block;
    return a.row != b.row ? a.row < b.row : a.start < b.start;
  });
  for (const Found& f : found) reading.found.push_back(f.words);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t i = 0; i < rows[row].size(); ++i) {
      if (!covered[row][i] && !IsNumber(rows[row][i].text)) reading.unknown.push_back(rows[row][i].text);
    }
  }
  return reading;
}

namespace {

std::string OwnWords(std::string_view shown) {
  std::string words(shown.substr(0, shown.find("\n#")));
  if (words.starts_with("# ")) words.replace(0, 1, "{}");
  // A word broken over two rows is read whole, the rows of a paragraph as one.
  for (std::size_t at; (at = words.find("-\n")) != std::string::npos;) words.erase(at, 2);
  std::replace(words.begin(), words.end(), '\n', ' ');
  return words;
}

// The words with their figures: in the place of "{}" where they have one, else after them.
std::string Told(std::string_view words, const std::string& figures) {
  std::string told(words);
  if (const std::size_t at = told.find("{}"); at != std::string::npos) {
    told.replace(at, 2, figures);
    if (figures.empty() && at < told.size() && told[at] == ' ') told.erase(at, 1);
    return told;
  }
  return figures.empty() ? told : told + " " + figures;
}

}  // namespace

std::string EnglishLines(const EnglishReading& reading) {
  std::string lines;
  for (const FoundWords& found : reading.found) {
    const EnglishWords& words = *found.words;
    if (words.english.empty()) continue;
    if (!lines.empty()) lines += '\n';
    lines += Told(words.english, found.figures);
    // A paragraph is told in English alone; a short text with its own words beside it.
    const std::string_view rows = words.shown.substr(0, words.shown.find("\n#"));
    if (words.english == words.shown || std::count(rows.begin(), rows.end(), '\n') > 1) continue;
    lines += " (" + Told(OwnWords(words.shown), found.figures) + ")";
  }
  return lines;
}

std::string EnglishPairs(const EnglishReading& reading) {
  std::string lines;
  for (const FoundWords& found : reading.found) {
    const EnglishWords& words = *found.words;
    if (words.english.empty()) continue;
    if (!lines.empty()) lines += '\n';
    lines += Told(words.english, found.figures) + '\t' + Told(OwnWords(words.shown), found.figures);
  }
  return lines;
}

}  // namespace ragy
