#pragma once

#include <cstdint>
#include <string_view>

namespace ragy {

// The text cursor and its rules, shared by the graphics screen's 40x25 cells and the
// 80x25 text screen: wrapping after the last column, scrolling below the last row, and
// an item that does not fit into the rest of a row starting on the next one.
class TextSurface {
 public:
  TextSurface(int columns, int rows) : columns_(columns), rows_(rows) {}
  virtual ~TextSurface() = default;

  int Columns() const { return columns_; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }

  void Locate(int row, int column);
  // Writes one item (a text or a formatted number) at the cursor.
  void Write(std::string_view item);
  void EndLine();

 protected:
  virtual void PutCell(int row, int column, std::uint8_t byte) = 0;
  virtual void ScrollUp() = 0;
  void HomeCursor() { row_ = 1, column_ = 1; }

 private:
  void NextRow();

  int columns_;
  int rows_;
  int row_ = 1;
  int column_ = 1;
};

}  // namespace ragy
