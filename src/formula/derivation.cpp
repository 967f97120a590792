#include "formula/derivation.h"

#include "formula/evaluation.h"
#include "formula/scanner.h"
#include "formula/workspace.h"

namespace {

// A variable of the typed expression: one character, or a lowercase letter
// with one subscript character.
bool IsExpressionVariable(std::string_view s) {
  return s.size() == 1 || (s.size() == 2 && IsLowerLetter(static_cast<unsigned char>(s[0])) &&
                           IsSubscript(static_cast<unsigned char>(s[1])));
}

}  // namespace

std::string DeriveRelativeError(std::string_view e) {
  if (e.empty()) return {};
  if (IsNumberText(e)) return "0";
  if (IsExpressionVariable(e)) return VariableRelativeError(e);
  Scanner scanner;
  scanner.Init(e);
  std::string result = "(";
  if (scanner.Current() == '+' || scanner.Current() == '-') scanner.Advance();
  while (scanner.HasMore()) {
    scanner.ReadToken(SumSeparators);
    result += "+(";
    result += scanner.Token;
    result += '*';
    result += DeriveProduct(scanner.Token);
    result += ')';
    scanner.Advance();
  }
  result += ")/(";
  result += e;
  result += ')';
  return result;
}

std::string VariableRelativeError(std::string_view v) {
  const unsigned char letter = VariableLetter(v);
  if (!IsLowerLetter(letter)) return {};
  std::string result(1, static_cast<char>(letter - 'a' + 'A'));
  if (v.size() > 1) result += v[1];
  result += '/';
  result += v;
  return result;
}

std::string DeriveProduct(std::string_view t) {
  Scanner scanner;
  scanner.Init(t);
  std::string result = "(";
  while (scanner.HasMore()) {
    scanner.ReadToken(ProductSeparators);
    result += '+';
    result += DeriveFactor(scanner.Token);
    scanner.Advance();
  }
  result += ')';
  return result;
}

std::string DeriveFactor(std::string_view f) {
  if (IsEnclosed(f)) return DeriveRelativeError(f.substr(1, f.size() - 2));
  return DerivePower(f);
}

std::string DerivePower(std::string_view f) {
  Scanner scanner;
  scanner.Init(f);
  const std::string_view exponent = scanner.SplitPower();
  if (exponent == kNoPower) {
    // Without a power the factor must be an atom. Anything else (only in a
    // text the check rejects) has no derived text; deriving it again
    // unchanged would never end.
    if (!IsNumberText(f) && !IsExpressionVariable(f)) return {};
    return DeriveRelativeError(f);
  }
  std::string result(exponent);
  result += '*';
  result += DeriveRelativeError(scanner.Token);
  return result;
}

std::string TidyDerived(std::string_view s) {
  std::string result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && s[i] == '+' && s[i - 1] == '(') continue;
    result += s[i];
  }
  return result;
}
