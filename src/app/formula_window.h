// The one-line editor of the formula. Every change of the formula runs the
// analysis at once, so the tables and the results follow the typing; while the
// formula is rejected the window shows the analysis' report under it.
#pragma once

#include <cstdint>

#include "windows/framed_window.h"

class FormulaWindow : public FramedWindow {
 public:
  FormulaWindow(std::int16_t x, std::int16_t y);

  void Draw() override;
  void Key(std::uint8_t ch, std::uint8_t scan) override;

  // Puts the text cursor on the character at the edit position.
  void PlaceCursor();

  // 1-based index in FormulaText in front of which the next character goes;
  // 1 .. length + 1.
  std::int16_t editPosition = 1;

 private:
  void InsertCharacter(char c);
  void Changed();
};

// The formula window registered at formulaWindowId.
FormulaWindow& TheFormulaWindow();
