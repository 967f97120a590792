#include "formula/scanner.h"

void Scanner::Init(std::string_view text) {
  Text = text;
  Position = 1;
  Token = {};
}

void Scanner::ReadToken(std::string_view set) {
  Depth = 0;
  const int start = Position;
  while (HasMore()) {
    const unsigned char c = Current();
    if (Depth == 0 && set.find(static_cast<char>(c)) != std::string_view::npos) break;
    if (c == '(') {
      ++Depth;
    } else if (c == ')') {
      --Depth;
    }
    Advance();
  }
  Token =
      Text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(Position - start));
}

std::string_view Scanner::SplitPower() {
  Depth = 0;
  std::size_t i = Text.size();
  while (i > 0 && !(Text[i - 1] == '^' && Depth <= 0)) {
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
