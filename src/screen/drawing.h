// Drawing primitives. Everything is drawn into the screen buffer in absolute,
// zero-based screen coordinates; positions off the screen are clipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/screen_buffer.h"

// Texts longer than this are cut before drawing.
inline constexpr std::size_t kMaxTextLength = 255;

// Character codes of the window system.
inline constexpr std::uint8_t kCloseBoxChar = 0x04;
inline constexpr std::uint8_t kMenuSunChar = 0x0F;
inline constexpr std::uint8_t kRightMarkerChar = 0x10;
inline constexpr std::uint8_t kLeftMarkerChar = 0x11;
inline constexpr std::uint8_t kLightShadeChar = 0xB0;
inline constexpr std::uint8_t kVerticalLineChar = 0xB3;
inline constexpr std::uint8_t kHorizontalLineChar = 0xC4;
inline constexpr std::uint8_t kCrossChar = 0xC5;
inline constexpr std::uint8_t kLowerHalfChar = 0xDC;
inline constexpr std::uint8_t kUpperHalfChar = 0xDF;

// Stores `cell` into `count` consecutive cells from `destination`.
void FillCells(Cell* destination, int count, Cell cell);
// Columns x1..x2, rows y1..y2, inclusive.
void FillRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t ch,
              std::uint8_t attr);
void PutText(std::int16_t x, std::int16_t y, std::string_view text, std::uint8_t attr);
// The part of a text written from `column` that falls within columns
// 0..lastColumn; `column` becomes the column of its first character. Empty
// when none of it does.
std::string_view ClipToColumns(std::string_view text, int& column, int lastColumn);
// Shadow: every on-screen cell keeps its character, its attribute becomes
// (old AND 80h) OR 08h.
void ShadeRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// A vertical line in column x1 (rows y1..y2) or a horizontal one in row y1
// (columns x1..x2); crossing a line of the other direction leaves a cross.
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t attr,
              bool vertical);
// Word-wise block copy, then the odd last byte.
void CopyCells(const void* source, void* destination, std::size_t byteCount);

void WaitRetrace();
void HideCursor();
void ShowCursor();
// Attribute bit 7 selects a bright background.
void DisableBlink();
// Loads the 13 custom glyphs (delta, plus-minus, epsilon, subscript digits).
void LoadGlyphs();
