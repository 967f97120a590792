#include "eval/utf8_text.h"

#include <array>
#include <cstdint>

namespace {

// What the screen shows for each byte: code page 437, with the thirteen
// custom glyphs loaded over their codes.
constexpr std::array<char32_t, 256> kScreenCharacters = [] {
  std::array<char32_t, 256> t{};
  constexpr char32_t kLow[32] = {
      U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
      U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
      U'\u25BA', U'\u25C4', U'\u2081', U'\u2082', U'\u2083', U'\u2084', U'\u2085', U'\u2086',
      U'\u2087', U'\u2088', U'\u2089', U'\u2080', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
  constexpr char32_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
      0x2261, 0x00B1, 0x2265, 0x2264, 0x0394, 0x00B1, 0x03B5, 0x2248,  //
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int i = 0; i < 32; ++i) t[i] = kLow[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  t[127] = U'\u2302';
  for (int i = 0; i < 128; ++i) t[128 + i] = kHigh[i];
  return t;
}();

constexpr char32_t kReplacement = U'\uFFFD';

// Subscript digit d (0..9) as the engine's character: 1..9 are 12h..1Ah, 0 is 1Bh.
char SubscriptCode(int digit) {
  return static_cast<char>(digit == 0 ? 0x1B : 0x11 + digit);
}

// The byte the screen shows as c, searched from the top so that the custom
// glyphs (F5h plus-minus, F6h epsilon) win over their code-page twins; only
// the upper half, since control codes are no typed characters.
char ScreenByte(char32_t c) {
  for (int b = 255; b >= 128; --b) {
    if (kScreenCharacters[static_cast<std::size_t>(b)] == c) return static_cast<char>(b);
  }
  return '?';
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one character at pos and advances pos; nullopt (pos past the bad
// byte) for a malformed, overlong or surrogate sequence.
std::optional<char32_t> DecodeOne(std::string_view s, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(s[pos++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < length; ++i) {
    if (pos >= s.size()) return std::nullopt;
    const auto b = static_cast<unsigned char>(s[pos]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
    ++pos;
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string> ArgumentToInternal(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    if (utf8[pos] == '_' && pos + 1 < utf8.size() && IsAsciiDigit(utf8[pos + 1])) {
      out += SubscriptCode(utf8[pos + 1] - '0');
      pos += 2;
      continue;
    }
    const auto c = DecodeOne(utf8, pos);
    if (!c) return std::nullopt;
    if (*c >= 0x20 && *c < 0x7F) {
      out += static_cast<char>(*c);
    } else if (*c >= U'\u2080' && *c <= U'\u2089') {
      out += SubscriptCode(static_cast<int>(*c - U'\u2080'));
    } else if (*c < 0x80) {
      out += '?';
    } else {
      out += ScreenByte(*c);
    }
  }
  return out;
}

std::string DisplayToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    const auto code = static_cast<unsigned char>(b);
    if (code >= 0x20 && code < 0x7F) {
      out += b;
    } else {
      AppendUtf8(out, kScreenCharacters[code]);
    }
  }
  return out;
}

std::string PrintableArgument(std::string_view utf8) {
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto c = DecodeOne(utf8, pos);
    if (!c) {
      AppendUtf8(out, kReplacement);
    } else if (*c < 0x20 || *c == 0x7F || (*c >= 0x80 && *c < 0xA0)) {
      out += '?';
    } else {
      AppendUtf8(out, *c);
    }
  }
  return out;
}
