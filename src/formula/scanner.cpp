#include "formula/scanner.h"

#include <algorithm>
#include <array>

void GroupScope::Open(std::string_view text) {
  // A short text is walked faster than its table is built.
  if (text.size() < kShortest || text.size() > kIndexedLength) return;
  if (text.find('(') == std::string_view::npos) return;  // nothing to step over
  // Only the entries of parentheses are read, so only they are written.
  std::array<std::int16_t, kIndexedLength> open;
  std::size_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      partners_[i] = -1;
      open[depth++] = static_cast<std::int16_t>(i);
    } else if (text[i] == ')') {
      if (depth == 0) {
        partners_[i] = -1;
        continue;
      }
      const std::int16_t opening = open[--depth];
      partners_[i] = opening;
      partners_[static_cast<std::size_t>(opening)] = static_cast<std::int16_t>(i);
    }
  }
  begin_ = text.data();
  length_ = text.size();
}

void Scanner::ReadTokenOfAnySet(std::string_view set) {
  const std::size_t start = std::min(static_cast<std::size_t>(Position - 1), Text.size());
  std::size_t i = start;
  int depth = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (depth == 0 && set.find(c) != std::string_view::npos) break;
    depth += (c == '(') - (c == ')');
  }
  Depth = depth;
  Position = static_cast<int>(i) + 1;
  Token = std::string_view(Text.data() + start, i - start);
}

std::string_view Scanner::SplitPower() {
  Depth = 0;
  std::size_t i = Text.size();
  while (i > 0 && !(Text[i - 1] == '^' && Depth <= 0)) {
    if (Text[i - 1] == ')' && Depth == 0 && partners_.table) {
      const int partner = partners_.table[i - 1] - partners_.offset;
      if (partner >= 0 && partner < static_cast<int>(i) - 1) {
        i = static_cast<std::size_t>(partner);  // the '(' is passed too
        continue;
      }
    }
    if (Text[i - 1] == ')') {
      ++Depth;
    } else if (Text[i - 1] == '(') {
      --Depth;
    }
    --i;
  }
  if (i == 0) return kNoPower;
  Token = Text.substr(0, i - 1);
  return Text.substr(i);
}
