// The error table: one column per variable of the formula and a single row in
// which the absolute error of each variable is typed. Every change stores the
// errors as the values of the uppercase variables and recomputes the results.
#pragma once

#include <cstdint>

#include "formula/workspace.h"
#include "windows/framed_window.h"

class ErrorWindow : public FramedWindow {
 public:
  ErrorWindow(std::int16_t x1, std::int16_t y1, std::uint8_t colour);

  void Draw() override;
  void MouseDown(std::int16_t x, std::int16_t y) override;
  void Key(std::uint8_t ch, std::uint8_t scan) override;

  // Takes the columns from the used variables, fits the window to them, puts
  // the cursor on the first cell and stores the errors.
  void Rebuild();

  std::int16_t currentRow = 1;  // always 1: the one row is editable
  std::int16_t currentColumn = 1;
  std::int16_t rowCount = 1;  // never changes
  std::int16_t columnCount = 0;
  bool isEmpty = true;

 private:
  void StoreErrors();
  // The cell of the current row and column.
  CellText& CurrentCell();
  void PlaceCursor();
  bool IsErrorCell(int row, int column) const;
  // Makes the cell current and places the cursor, if it is one that takes input.
  void MoveTo(int row, int column);
};

// The error table registered at errorWindowId.
ErrorWindow& TheErrorWindow();
