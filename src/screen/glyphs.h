// The custom glyphs: capital delta, plus-minus, small epsilon and the ten
// subscript digits, as 8x16 bitmaps, each with the Unicode shape a display
// without loadable fonts shows instead.
#pragma once

#include <cstdint>
#include <span>

#include "platform/machine.h"

inline constexpr std::uint8_t kDeltaChar = 0xF4;
inline constexpr std::uint8_t kPlusMinusChar = 0xF5;
inline constexpr std::uint8_t kEpsilonChar = 0xF6;
// Subscript 1 .. 9 are 12h .. 1Ah, subscript 0 is 1Bh.
inline constexpr std::uint8_t kSubscriptOneChar = 0x12;
inline constexpr std::uint8_t kSubscriptZeroChar = 0x1B;

// All 13, in load order: delta, plus-minus, epsilon, subscripts 1..9, 0.
std::span<const platform::GlyphPattern> CustomGlyphs();
// The first load (three codes from F4h) and the second (ten codes from 12h).
std::span<const platform::GlyphPattern> SymbolGlyphs();
std::span<const platform::GlyphPattern> SubscriptGlyphs();
