// Cuts a formula text into pieces at separators outside all parentheses, and
// splits a factor at its last top-level '^'. One scanner per recursion step.
// The scanner views the text it was given: that text must outlive it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::string_view SumSeparators = "+-";
inline constexpr std::string_view ProductSeparators = "*/";
// SplitPower's result when the text has no top-level '^'.
inline constexpr std::string_view kNoPower = "$";

// While a GroupScope lives, scanners on any part of the text it was opened
// on step over whole groups by a table of matching parentheses, instead of
// walking every nested level again. Scopes nest; only the outermost one builds
// the table, so every recursive step may open one at no cost. Results are the
// same with or without a scope.
class GroupScope {
 public:
  explicit GroupScope(std::string_view text) {
    if (scopes_++ == 0) Open(text);
  }
  ~GroupScope() {
    if (--scopes_ == 0) begin_ = nullptr;
  }
  GroupScope(const GroupScope&) = delete;
  GroupScope& operator=(const GroupScope&) = delete;

  // The partner of a parenthesis is the ')' at which the count started by a
  // '(' returns to zero, or the '(' of such a ')'. PartnersOf gives them for
  // the parentheses of `part` as positions in part (negative: none; entries
  // of other characters are meaningless), or a null table when part lies
  // outside the text of the living scope.
  struct Partners {
    const std::int16_t* table = nullptr;  // entry of part's first character
    int offset = 0;                       // subtract from an entry
  };
  static Partners PartnersOf(std::string_view part) {
    if (!begin_ || part.empty() || part.data() < begin_ ||
        part.data() + part.size() > begin_ + length_) {
      return {};
    }
    const auto offset = static_cast<int>(part.data() - begin_);
    return {partners_.data() + offset, offset};
  }

 private:
  // Texts outside these lengths go without a table.
  static constexpr std::size_t kShortest = 32;
  static constexpr std::size_t kIndexedLength = 512;
  static void Open(std::string_view text);

  static inline int scopes_ = 0;
  static inline const char* begin_ = nullptr;  // text of the outermost scope
  static inline std::size_t length_ = 0;
  static inline std::array<std::int16_t, kIndexedLength> partners_{};
};

class Scanner {
 public:
  int Position = 1;  // 1-based; length + 1 once the text is used up
  int Depth = 0;     // parenthesis counter of ReadToken and SplitPower
  std::string_view Token;
  std::string_view Text;

  void Init(std::string_view text) {
    Text = text;
    Position = 1;
    Token = {};
    partners_ = GroupScope::PartnersOf(text);
  }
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
  void ReadToken(std::string_view set) {
    // Both separator sets have two characters: compare rather than search.
    if (set.size() == 2) return ReadToken(set[0], set[1]);
    ReadTokenOfAnySet(set);
  }
  // Inline: it runs once per piece of every recursive step.
  void ReadToken(char first, char second) {
    const std::size_t size = Text.size();
    const std::size_t start = std::min(static_cast<std::size_t>(Position - 1), size);
    std::size_t i = start;
    int depth = 0;
    for (; i < size; ++i) {
      const char c = Text[i];
      if (depth == 0) {
        if (c == first || c == second) break;
        // A group that closes within the text leaves the count at 0 again.
        if (c == '(' && partners_.table) {
          const int partner = partners_.table[i] - partners_.offset;
          if (partner > static_cast<int>(i) && partner < static_cast<int>(size)) {
            i = static_cast<std::size_t>(partner);
            continue;
          }
        }
      }
      depth += (c == '(') - (c == ')');
    }
    Depth = depth;
    Position = static_cast<int>(i) + 1;
    Token = std::string_view(Text.data() + start, i - start);
  }
  // Token := the base before the last top-level '^'; returns the exponent
  // after it, or kNoPower (Token unchanged) when there is none.
  std::string_view SplitPower();

 private:
  void ReadTokenOfAnySet(std::string_view set);

  GroupScope::Partners partners_;  // of Text, when a GroupScope covers it
};
