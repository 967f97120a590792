#include "formula/derivation.h"

#include <gtest/gtest.h>

#include <string>

#include "formula_fixture.h"

namespace {

TEST(Derivation, RawTextOfAProduct) {
  EXPECT_EQ(DeriveRelativeError("a*b"), "(+(a*b*(+A/a+B/b)))/(a*b)");
  EXPECT_EQ(TidyDerived("(+(a*b*(+A/a+B/b)))/(a*b)"), "((a*b*(A/a+B/b)))/(a*b)");
}

TEST(Derivation, WorkedExamples) {
  struct Case {
    std::string expression, derived;
  };
  const Case cases[] = {
      {"a", "A/a"},
      {"3.5", "0"},
      {"a+b", "((a*(A/a))+(b*(B/b)))/(a+b)"},
      {"a-b", "((a*(A/a))+(b*(B/b)))/(a-b)"},
      {"-a+b", "((a*(A/a))+(b*(B/b)))/(-a+b)"},
      {"a*b", "((a*b*(A/a+B/b)))/(a*b)"},
      {"a/b", "((a/b*(A/a+B/b)))/(a/b)"},
      {"2*a", "((2*a*(0+A/a)))/(2*a)"},
      {"a+2", "((a*(A/a))+(2*(0)))/(a+2)"},
      {"a^2", "((a^2*(2*A/a)))/(a^2)"},
      {"a^n", "((a^n*(n*A/a)))/(a^n)"},
      {"x^(1/2)", "((x^(1/2)*((1/2)*X/x)))/(x^(1/2))"},
      {"2^x", "((2^x*(x*0)))/(2^x)"},
      {"(a)", "(((a)*(A/a)))/((a))"},
      {"a^b^c", "((a^b^c*(c*((a^b*(b*A/a)))/(a^b))))/(a^b^c)"},
      {"(a+b)^2", "(((a+b)^2*(2*(((a+b)*(((a*(A/a))+(b*(B/b)))/(a+b))))/((a+b)))))/((a+b)^2)"},
      {"a" SUB1 "+a" SUB2, "((a" SUB1 "*(A" SUB1 "/a" SUB1 "))+(a" SUB2 "*(A" SUB2 "/a" SUB2
                           ")))/(a" SUB1 "+a" SUB2 ")"},
      {"v" SUB0 "*t+a*t^2/2",
       "((v" SUB0 "*t*(V" SUB0 "/v" SUB0 "+T/t))+(a*t^2/2*(A/a+2*T/t+0)))/(v" SUB0 "*t+a*t^2/2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TidyDerived(DeriveRelativeError(c.expression)), c.derived) << c.expression;
  }
}

TEST(Derivation, VariableRelativeError) {
  EXPECT_EQ(VariableRelativeError("a"), "A/a");
  EXPECT_EQ(VariableRelativeError("x" SUB0), "X" SUB0 "/x" SUB0);
  EXPECT_EQ(VariableRelativeError("-"), "");
  EXPECT_EQ(VariableRelativeError("("), "");
}

TEST(Derivation, EmptyAndNonAtomicTextsEnd) {
  EXPECT_EQ(DeriveRelativeError(""), "");
  // Texts the check rejects; deriving them must still end.
  const std::string cases[] = {"a.5", "2.(a)", "a b", "A" SUB1, "a)+(b", "ab"};
  for (const std::string& text : cases) EXPECT_NO_FATAL_FAILURE(DeriveRelativeError(text)) << text;
  EXPECT_EQ(DerivePower("a.5"), "");
}

TEST(Derivation, TidyKeepsPlusAfterClose) {
  EXPECT_EQ(TidyDerived("(+(a)+(b))"), "((a)+(b))");
  EXPECT_EQ(TidyDerived("+a"), "+a");  // the first character stays
  EXPECT_EQ(TidyDerived(""), "");
}

}  // namespace
