// The result of the formula: the relative error in percent, the quantity's
// name with its value and absolute error, and a note in a few special cases.
// It computes nothing: every repaint shows the result texts as they are.
#pragma once

#include <cstdint>

#include "windows/framed_window.h"

class ResultWindow : public FramedWindow {
 public:
  // 61 columns by 6 rows with its top-left cell at (x, y).
  ResultWindow(std::int16_t x, std::int16_t y);

  void Draw() override;
};
