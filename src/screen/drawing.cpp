#include "screen/drawing.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"
#include "screen/glyphs.h"

void FillCells(Cell* destination, int count, Cell cell) {
  if (count > 0) std::fill_n(destination, count, cell);
}

void FillRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t ch,
              std::uint8_t attr) {
  if (y2 < 0 || x2 < 0 || y1 > kLastRow || x1 > kLastColumn) return;
  const int left = std::max<int>(x1, 0);
  const int top = std::max<int>(y1, 0);
  const int right = std::min<int>(x2, kLastColumn);
  const int bottom = std::min<int>(y2, kLastRow);
  if (left > right) return;
  ScreenCells& cells = ScreenBuffer();
  const Cell cell = MakeCell(ch, attr);
  for (int row = top; row <= bottom; ++row) {
    FillCells(&cells[CellIndex(left, row)], right - left + 1, cell);
  }
}

std::string_view ClipToColumns(std::string_view text, int& column, int lastColumn) {
  if (column > lastColumn || column + static_cast<int>(text.size()) <= 0) return {};
  if (column < 0) {
    text.remove_prefix(static_cast<std::size_t>(-column));
    column = 0;
  }
  return text.substr(0, static_cast<std::size_t>(lastColumn - column + 1));
}

void PutText(std::int16_t x, std::int16_t y, std::string_view text, std::uint8_t attr) {
  if (y < 0 || y > kLastRow) return;
  int column = x;
  text = ClipToColumns(text.substr(0, kMaxTextLength), column, kLastColumn);
  if (text.empty()) return;
  Cell* cell = &ScreenBuffer()[CellIndex(column, y)];
  for (char c : text) *cell++ = MakeCell(static_cast<std::uint8_t>(c), attr);
}

void ShadeRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  const int left = std::max<int>(x1, 0);
  const int top = std::max<int>(y1, 0);
  const int right = std::min<int>(x2, kLastColumn);
  const int bottom = std::min<int>(y2, kLastRow);
  ScreenCells& cells = ScreenBuffer();
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      Cell& cell = cells[CellIndex(column, row)];
      cell =
          MakeCell(CellChar(cell), static_cast<std::uint8_t>((CellAttribute(cell) & 0x80) | 0x08));
    }
  }
}

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t attr,
              bool vertical) {
  ScreenCells& cells = ScreenBuffer();
  if (vertical) {
    if (x1 < 0 || x1 > kLastColumn) return;
    for (int row = std::max<int>(y1, 0); row <= std::min<int>(y2, kLastRow); ++row) {
      Cell& cell = cells[CellIndex(x1, row)];
      cell = MakeCell(CellChar(cell) == kHorizontalLineChar ? kCrossChar : kVerticalLineChar, attr);
    }
  } else {
    if (y1 < 0 || y1 > kLastRow) return;
    for (int column = std::max<int>(x1, 0); column <= std::min<int>(x2, kLastColumn); ++column) {
      Cell& cell = cells[CellIndex(column, y1)];
      cell = MakeCell(CellChar(cell) == kVerticalLineChar ? kCrossChar : kHorizontalLineChar, attr);
    }
  }
}

void CopyCells(const void* source, void* destination, std::size_t byteCount) {
  std::memmove(destination, source, byteCount);
}

void WaitRetrace() {
  platform::TheMachine().WaitRetrace();
}

// Start line 20h switches the cursor off; 6..7 is the two-line underline.
void HideCursor() {
  platform::TheMachine().SetCursorShape(0x20, 0);
}
void ShowCursor() {
  platform::TheMachine().SetCursorShape(6, 7);
}

void DisableBlink() {
  platform::TheMachine().SetBlinking(false);
}

void LoadGlyphs() {
  platform::TheMachine().LoadGlyphs(SymbolGlyphs());
  platform::TheMachine().LoadGlyphs(SubscriptGlyphs());
}
