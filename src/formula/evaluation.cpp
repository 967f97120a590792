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
  // The count stays above 0 inside exactly when the opening parenthesis has
  // no partner before the last character.
  if (const auto partners = GroupScope::PartnersOf(s); partners.table) {
    const int partner = partners.table[0] - partners.offset;
    return partner < 0 || partner >= static_cast<int>(s.size()) - 1;
  }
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
  const GroupScope scope(e);
  if (e.empty()) return Real48();
  if (IsNumberText(e) || IsVariableText(e)) return EvaluateAtom(e);
  Scanner scanner;
  scanner.Init(e);
  Real48 sum;
  bool negative = false, first = true;
  if (scanner.Current() == '+' || scanner.Current() == '-') {
    negative = scanner.Current() == '-';
    scanner.Advance();
  }
  while (scanner.HasMore()) {
    scanner.ReadToken(SumSeparators[0], SumSeparators[1]);
    Real48 term = EvaluateProduct(scanner.Token);
    if (negative) term = -term;
    sum = first ? term : sum + term;  // 0 + term is term
    first = false;
    negative = scanner.Current() == '-';
    scanner.Advance();
  }
  return sum;
}

Real48 EvaluateProduct(std::string_view t) {
  const GroupScope scope(t);
  Scanner scanner;
  scanner.Init(t);
  Real48 product(1.0);
  bool divide = false, first = true;
  while (scanner.HasMore()) {
    scanner.ReadToken(ProductSeparators[0], ProductSeparators[1]);
    const Real48 f = EvaluateFactor(scanner.Token);
    if (first) {
      product = f;  // 1 * f is f
      first = false;
    } else if (!divide) {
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
  const GroupScope scope(f);
  // An atom without '^' splits into no power and comes back to EvaluateSum as
  // an atom: take the short way, which gives the same value.
  if (IsNumberText(f) || (IsVariableText(f) && f[0] != '^')) return EvaluateAtom(f);
  if (IsEnclosed(f)) return Abs(EvaluateSum(f.substr(1, f.size() - 2)));
  return EvaluatePower(f);
}

Real48 EvaluatePower(std::string_view f) {
  const GroupScope scope(f);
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
