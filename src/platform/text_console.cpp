#include "platform/text_console.h"

#include <algorithm>

namespace platform {

void TextConsole::MoveTo(int column, int row) {
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(row, 1, kRows);
}

void TextConsole::ClearToEndOfLine() {
  const int start = (row_ - 1) * kColumns + (column_ - 1);
  const int end = row_ * kColumns;
  std::fill(cells_.begin() + start, cells_.begin() + end, MakeCell(' ', attribute_));
}

void TextConsole::Write(std::string_view text) {
  for (char c : text) {
    cells_[(row_ - 1) * kColumns + (column_ - 1)] =
        MakeCell(static_cast<std::uint8_t>(c), attribute_);
    if (++column_ > kColumns) LineEnd();
  }
}

void TextConsole::LineEnd() {
  column_ = 1;
  if (row_ == kRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void TextConsole::Reset() {
  cells_.fill(MakeCell(' ', 0x07));
  column_ = 1;
  row_ = 1;
  attribute_ = 0x07;
}

void TextConsole::ScrollUp() {
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), MakeCell(' ', attribute_));
}

}  // namespace platform
