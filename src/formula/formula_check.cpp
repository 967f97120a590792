#include "formula/formula_check.h"

#include "formula/workspace.h"

namespace {

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsOperator(unsigned char c) {
  return c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}
bool IsStrongOperator(unsigned char c) {
  return c == '*' || c == '/' || c == '^';
}

// The characters a typed expression may hold.
bool IsFormulaCharacter(unsigned char c) {
  return IsLowerLetter(c) || IsSubscript(c) || IsDigit(c) || c == '.' || IsOperator(c) ||
         c == '(' || c == ')';
}

// A point next to a letter, a subscript or a parenthesis on its outer side
// (a.5, 2.a, (a).5, 2.(a), a₁.5) makes a factor that is neither a number nor a
// variable nor a group. "(.5)" and "(5.)" are numbers in a group and stay.
bool IsLoosePoint(unsigned char previous, unsigned char current) {
  if (current == '.') return IsLowerLetter(previous) || IsSubscript(previous) || previous == ')';
  if (previous == '.') return IsLowerLetter(current) || current == '(';
  return false;
}

// The faults the pairwise rules already name, in their order.
int FindSyntaxFault(std::string_view s) {
  if (s.size() > 254) return message::kTooLong;
  int depth = 0;
  for (const char c : s) {
    if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      return message::kUnopened;
    }
  }
  const int result = depth > 0 ? message::kUnclosed : 0;
  if (s.size() < 2) return result;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const auto previous = static_cast<unsigned char>(s[i - 1]);
    const auto current = static_cast<unsigned char>(s[i]);
    if (IsOperator(previous) && IsOperator(current)) return message::kTwoOperators;
    if (IsStrongOperator(current) && previous == '(') return message::kOperatorAfterOpen;
    if (current == ')' && IsStrongOperator(previous)) return message::kOperatorBeforeClose;
    if (IsSubscript(current) && !IsLowerLetter(previous)) return message::kStraySubscript;
  }
  return result;
}

}  // namespace

std::string InsertImplicitProducts(std::string_view s) {
  std::string result;
  result.reserve(s.size() + s.size() / 2);
  unsigned char previous = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    const bool startsOperand = IsLowerLetter(c) || c == '(' || IsDigit(c);
    const bool endsOperand = IsLowerLetter(previous) || IsSubscript(previous) || previous == ')' ||
                             (IsDigit(previous) && !IsDigit(c));
    if (startsOperand && endsOperand) result += '*';
    result += ch;
    previous = c;
  }
  return result;
}

int FindFormulaFault(std::string_view s) {
  if (const int fault = FindSyntaxFault(s)) return fault;
  // Texts the rules above let through but that have no value.
  for (const char c : s) {
    if (!IsFormulaCharacter(static_cast<unsigned char>(c))) return message::kForeignCharacter;
  }
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (IsLoosePoint(static_cast<unsigned char>(s[i - 1]), static_cast<unsigned char>(s[i]))) {
      return message::kLoosePoint;
    }
  }
  if (!s.empty() && (IsStrongOperator(static_cast<unsigned char>(s.front())) ||
                     IsStrongOperator(static_cast<unsigned char>(s.back())))) {
    return message::kOpenOperand;
  }
  return 0;
}

std::string CheckFormula(std::string_view s) {
  const int fault = FindFormulaFault(s);
  return fault == 0 ? std::string("OK") : DiagnosticText(fault);
}
