// Cuts a formula text into pieces at separators outside all parentheses, and
// splits a factor at its last top-level '^'. One scanner per recursion step.
// The scanner views the text it was given: that text must outlive it.
#pragma once

#include <string_view>

inline constexpr std::string_view SumSeparators = "+-";
inline constexpr std::string_view ProductSeparators = "*/";
// SplitPower's result when the text has no top-level '^'.
inline constexpr std::string_view kNoPower = "$";

class Scanner {
 public:
  int Position = 1;  // 1-based; length + 1 once the text is used up
  int Depth = 0;     // parenthesis counter of ReadToken and SplitPower
  std::string_view Token;
  std::string_view Text;

  void Init(std::string_view text);
  bool HasMore() const { return Position <= static_cast<int>(Text.size()); }
  // The character at Position; code 0 past the end.
  unsigned char Current() const {
    return HasMore() ? static_cast<unsigned char>(Text[static_cast<std::size_t>(Position - 1)]) : 0;
  }
  bool Advance() {
    ++Position;
    return HasMore();
  }
  // Reads up to the next separator of `set` at depth 0 (not consumed).
  void ReadToken(std::string_view set);
  // Token := the base before the last top-level '^'; returns the exponent
  // after it, or kNoPower (Token unchanged) when there is none.
  std::string_view SplitPower();
};
