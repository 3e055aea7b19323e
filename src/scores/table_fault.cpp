/*
 * Finds out why bytes do not parse as a score table and puts the reason into words. FaultOfTable
 * tries the game's own parser first, so whatever the game reads has no fault, and then goes from
 * the coarsest cause to the finest. Its result feeds either wording function.
 */
#include "scores/table_fault.h"

#include "scores/score_format.h"

namespace ragy {
namespace {

constexpr char kEndOfData = 0x1A;  // where the reader stops, as the old files end

}  // namespace

TableFault FaultOfTable(std::string_view bytes) {
  if (ParseScoreFile(bytes)) return {};
  // Without the end byte, find gives npos and substr keeps all the bytes.
  const std::string_view data = bytes.substr(0, bytes.find(kEndOfData));
  if (data.find_first_not_of(" \t\r\n") == std::string_view::npos) return {TableFault::Kind::kEmpty, 0};
  // Past the end of data too: a picture's or an archive's header may hold the byte that ends it.
  for (const char ch : bytes) {
    // Unsigned, so that accented letters above 0x7F are not taken for control bytes.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 && ch != '\t' && ch != '\r' && ch != '\n' && ch != '\f' && ch != kEndOfData)
      return {TableFault::Kind::kNotText, 0};
  }
  // The parse failed, so at most 17 fields turn up: 7 mean three whole rows and a cut fourth, 6
  // mean three rows and no cut.
  const int fields = ScoreFieldsFound(data);
  return {fields % 2 != 0 ? TableFault::Kind::kCutShort : TableFault::Kind::kTooFewRows, fields / 2};
}

std::string TableFaultWords(const TableFault& fault) {
  switch (fault.kind) {
    case TableFault::Kind::kNone:
      break;
    case TableFault::Kind::kEmpty:
      return "it is empty";
    case TableFault::Kind::kNotText:
      return "it is not a text file";
    case TableFault::Kind::kTooFewRows:
      return "it holds only " + std::to_string(fault.rows) + " of the 9 rows of a table";
    case TableFault::Kind::kCutShort:
      return "it is cut short in row " + std::to_string(fault.rows + 1) + " of 9";
  }
  return "it is a table";
}

std::string TableFaultWordsInHungarian(const TableFault& fault) {
  switch (fault.kind) {
    case TableFault::Kind::kNone:
      break;
    case TableFault::Kind::kEmpty:
      return "\u00fcres";
    case TableFault::Kind::kNotText:
      return "nem sz\u00f6vegf\u00e1jl";
    case TableFault::Kind::kTooFewRows:
      return "a t\u00e1bla 9 sor\u00e1b\u00f3l csak " + std::to_string(fault.rows) + " van benne";
    // Gives the number of whole rows, where the English names the broken row: 3 here is row 4
    // there.
    case TableFault::Kind::kCutShort:
      return "9 sor\u00e1b\u00f3l csak " + std::to_string(fault.rows) +
             " teljes, a k\u00f6vetkez\u0151 f\u00e9lbeszakad";
  }
  return "t\u00e1bla";
}

}  // namespace ragy
