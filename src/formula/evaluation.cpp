#include "formula/evaluation.h"

#include "formula/number_text.h"
#include "formula/scanner.h"
#include "formula/workspace.h"

bool IsNumberText(std::string_view s) {
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  }
  return true;
}

bool IsVariableText(std::string_view s) {
  if (s.size() == 1) return true;
  if (s.size() != 2) return false;
  const auto first = static_cast<unsigned char>(s[0]);
  return first >= 'A' && first <= 'z' && IsSubscript(static_cast<unsigned char>(s[1]));
}

bool IsEnclosed(std::string_view s) {
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
  int count = 0;
  for (const char c : s.substr(1, s.size() - 2)) {
    if (c == '(') {
      ++count;
    } else if (c == ')' && --count < 0) {
      return false;
    }
  }
  return true;
}

Real48 EvaluateSum(std::string_view e) {
  if (e.empty()) return Real48();
  if (IsNumberText(e) || IsVariableText(e)) return EvaluateAtom(e);
  Scanner scanner;
  scanner.Init(e);
  Real48 sum;
  bool negative = false;
  if (scanner.Current() == '+' || scanner.Current() == '-') {
    negative = scanner.Current() == '-';
    scanner.Advance();
  }
  while (scanner.HasMore()) {
    scanner.ReadToken(SumSeparators);
    const Real48 term = EvaluateProduct(scanner.Token);
    sum += negative ? -term : term;
    negative = scanner.Current() == '-';
    scanner.Advance();
  }
  return sum;
}

Real48 EvaluateProduct(std::string_view t) {
  Scanner scanner;
  scanner.Init(t);
  Real48 product(1.0);
  bool divide = false;
  while (scanner.HasMore()) {
    scanner.ReadToken(ProductSeparators);
    const Real48 f = EvaluateFactor(scanner.Token);
    if (!divide) {
      product *= f;
    } else if (f.IsZero()) {
      ComputeStatus = StatusText(message::kDivisionByZero);
    } else {
      product /= f;
    }
    divide = scanner.Current() != '*';
    scanner.Advance();
  }
  return product;
}

Real48 EvaluateFactor(std::string_view f) {
  if (IsEnclosed(f)) return Abs(EvaluateSum(f.substr(1, f.size() - 2)));
  return EvaluatePower(f);
}

Real48 EvaluatePower(std::string_view f) {
  Scanner scanner;
  scanner.Init(f);
  const std::string_view exponent = scanner.SplitPower();
  if (exponent == kNoPower) {
    // Without a power the factor must be an atom. Anything else (only in a
    // text the check rejects, such as a.5) has no value; sending it back to
    // EvaluateSum unchanged would never end.
    if (!IsNumberText(f) && !IsVariableText(f)) return Real48();
    return EvaluateSum(scanner.Text);
  }
  const Real48 base = EvaluateSum(scanner.Token);
  return RaisePower(base, EvaluateSum(exponent));
}

Real48 EvaluateAtom(std::string_view e) {
  const unsigned char first = VariableLetter(e);
  if (first >= 'A' && first <= 'z') return ValueTable(first, SubscriptIndex(e));
  return ConvertDecimal(e);
}

Real48 RaisePower(Real48 x, Real48 y) {
  if (x.IsZero()) return Real48();
  if (y.IsZero()) return Real48(1.0);
  if (y < Real48()) return Real48(1.0) / RaisePower(x, -y);
  return Exp(y * Ln(x));
}
