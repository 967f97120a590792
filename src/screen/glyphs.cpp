#include "screen/glyphs.h"

#include <array>

namespace {

using platform::GlyphPattern;

// Row 0 at the top, bit 7 the leftmost pixel. The subscript digits are four
// pixels wide in rows 9 to 13, so that a letter before them reads as indexed.
constexpr std::array<GlyphPattern, 13> kGlyphs{{
    {0xF4, {0, 0, 0, 0, 0, 0, 0x08, 0x14, 0x14, 0x22, 0x22, 0x7F, 0, 0, 0, 0}, U'\u0394'},
    {0xF5, {0, 0, 0, 0, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x08, 0, 0x3E, 0, 0, 0, 0}, U'\u00B1'},
    {0xF6, {0, 0, 0, 0x1C, 0x22, 0x20, 0x18, 0x20, 0x20, 0x22, 0x1C, 0, 0, 0, 0, 0}, U'\u03B5'},
    {0x12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0xC0, 0x40, 0x40, 0xE0, 0, 0}, U'\u2081'},
    {0x13, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0x90, 0x20, 0x40, 0xF0, 0, 0}, U'\u2082'},
    {0x14, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x10, 0x60, 0x10, 0xE0, 0, 0}, U'\u2083'},
    {0x15, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x90, 0xF0, 0x10, 0x10, 0, 0}, U'\u2084'},
    {0x16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x80, 0xF0, 0x10, 0xF0, 0, 0}, U'\u2085'},
    {0x17, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x80, 0xF0, 0x90, 0xF0, 0, 0}, U'\u2086'},
    {0x18, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x10, 0x20, 0x40, 0x40, 0, 0}, U'\u2087'},
    {0x19, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x90, 0xF0, 0x90, 0xF0, 0, 0}, U'\u2088'},
    {0x1A, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x90, 0xF0, 0x10, 0xF0, 0, 0}, U'\u2089'},
    {0x1B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0x90, 0x90, 0x90, 0x60, 0, 0}, U'\u2080'},
}};

}  // namespace

std::span<const platform::GlyphPattern> CustomGlyphs() {
  return kGlyphs;
}
std::span<const platform::GlyphPattern> SymbolGlyphs() {
  return CustomGlyphs().first(3);
}
std::span<const platform::GlyphPattern> SubscriptGlyphs() {
  return CustomGlyphs().subspan(3);
}
