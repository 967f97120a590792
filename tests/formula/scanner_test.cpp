#include "formula/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formula/evaluation.h"

namespace {

struct Piece {
  std::string token;
  unsigned char separator;  // Current after the piece
};

// Walks a text as every user does: optional leading sign, then pieces.
std::vector<Piece> Cut(std::string_view text, std::string_view set, bool skipSign) {
  Scanner scanner;
  scanner.Init(text);
  if (skipSign && (scanner.Current() == '+' || scanner.Current() == '-')) scanner.Advance();
  std::vector<Piece> pieces;
  while (scanner.HasMore()) {
    scanner.ReadToken(set);
    pieces.push_back({std::string(scanner.Token), scanner.Current()});
    scanner.Advance();
  }
  return pieces;
}

TEST(Scanner, ReadTokenCases) {
  struct Case {
    std::string text;
    std::string_view set;
    bool skipSign;
    std::vector<Piece> expected;
  };
  const std::vector<Case> cases = {
      {"a+b", SumSeparators, false, {{"a", '+'}, {"b", 0}}},
      {"(a+b)*c", SumSeparators, false, {{"(a+b)*c", 0}}},
      {"(a+b)*c", ProductSeparators, false, {{"(a+b)", '*'}, {"c", 0}}},
      {"-a+b-c", SumSeparators, true, {{"a", '+'}, {"b", '-'}, {"c", 0}}},
      {"+a", SumSeparators, false, {{"", '+'}, {"a", 0}}},
      {"a/b*c", ProductSeparators, false, {{"a", '/'}, {"b", '*'}, {"c", 0}}},
      {"a)+(b", SumSeparators, false, {{"a)+(b", 0}}},  // a negative depth takes separators in
      {"a+", SumSeparators, false, {{"a", '+'}}},
      {"a**b", ProductSeparators, false, {{"a", '*'}, {"", '*'}, {"b", 0}}},
  };
  for (const Case& c : cases) {
    const auto pieces = Cut(c.text, c.set, c.skipSign);
    ASSERT_EQ(pieces.size(), c.expected.size()) << c.text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].token, c.expected[i].token) << c.text << " piece " << i;
      EXPECT_EQ(pieces[i].separator, c.expected[i].separator) << c.text << " piece " << i;
    }
  }
}

TEST(Scanner, SignNotSkippedLeavesPositionOnIt) {
  Scanner scanner;
  scanner.Init("+a");
  scanner.ReadToken(SumSeparators);
  EXPECT_EQ(scanner.Token, "");
  EXPECT_EQ(scanner.Position, 1);
  EXPECT_EQ(scanner.Current(), '+');
}

TEST(Scanner, PositionAndCurrentAtTheEnd) {
  Scanner scanner;
  scanner.Init("a+b");
  scanner.ReadToken(SumSeparators);
  EXPECT_TRUE(scanner.Advance());
  scanner.ReadToken(SumSeparators);
  EXPECT_EQ(scanner.Token, "b");
  EXPECT_FALSE(scanner.HasMore());
  EXPECT_EQ(scanner.Position, 4);
  EXPECT_EQ(scanner.Current(), 0);
  EXPECT_FALSE(scanner.Advance());
}

TEST(Scanner, SplitPowerCases) {
  struct Case {
    std::string text;
    std::string exponent;
    std::string base;  // Token afterwards; unchanged (empty) without a power
  };
  const Case cases[] = {
      {"a^b^c", "c", "a^b"},     {"a^(b^c)", "(b^c)", "a"}, {"(a^b)", "$", ""},
      {"ab", "$", ""},           {"a^", "", "a"},           {"^a", "a", ""},
      {"(a)^(2)", "(2)", "(a)"}, {"x^(1/2)", "(1/2)", "x"},
  };
  for (const Case& c : cases) {
    Scanner scanner;
    scanner.Init(c.text);
    EXPECT_EQ(scanner.SplitPower(), c.exponent) << c.text;
    EXPECT_EQ(scanner.Token, c.base) << c.text;
    EXPECT_EQ(scanner.Text, c.text);
  }
}

// What a scanner finds in a text: the pieces of both separator sets, the
// power split and IsEnclosed.
std::string Survey(std::string_view text) {
  std::string result;
  for (const auto set : {SumSeparators, ProductSeparators}) {
    for (const Piece& piece : Cut(text, set, false)) {
      result += piece.token + '|' + static_cast<char>(piece.separator + '0') + '|';
    }
  }
  Scanner scanner;
  scanner.Init(text);
  result += std::string(scanner.SplitPower()) + '|' + std::string(scanner.Token) + '|';
  result += IsEnclosed(text) ? 'E' : 'n';
  return result;
}

TEST(GroupScope, SkippingGroupsChangesNothing) {
  // Random texts, balanced or not, and every part of them, scanned without
  // and with a scope on the whole text.
  std::mt19937 random(12345);
  const std::string alphabet = "((()))+-*/^ab";
  for (int round = 0; round < 100; ++round) {
    std::string text;
    const int length = 32 + static_cast<int>(random() % 32);  // long enough for a table
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    std::vector<std::string> plain;
    for (std::size_t begin = 0; begin < text.size(); ++begin) {
      for (std::size_t end = begin + 1; end <= text.size(); ++end) {
        plain.push_back(Survey(std::string_view(text).substr(begin, end - begin)));
      }
    }
    const GroupScope scope(text);
    std::size_t k = 0;
    for (std::size_t begin = 0; begin < text.size(); ++begin) {
      for (std::size_t end = begin + 1; end <= text.size(); ++end) {
        ASSERT_EQ(Survey(std::string_view(text).substr(begin, end - begin)), plain[k++])
            << text << " [" << begin << ", " << end << ")";
      }
    }
  }
}

}  // namespace
