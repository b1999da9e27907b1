/*
 * Checks that the number parsers take a text as a whole or refuse it, and that a refusal leaves
 * the output as it was.
 */
#include <gtest/gtest.h>

#include "engine/core/parse_number.h"

namespace {

TEST(ParseNumber, TakesExactlyOneFiniteDecimalNumber) {
  struct Case {
    const char* Text;
    bool Ok;
    double Value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5},   {"-2e3", true, -2000.0}, {"0", true, 0.0},  {".25", true, 0.25}, {"7.", true, 7.0},
      {"1E-2", true, 0.01}, {"", false, 0},          {" 1", false, 0},  {"1 ", false, 0},    {"+1", false, 0},
      {"0x10", false, 0},   {"inf", false, 0},       {"nan", false, 0}, {"1.5x", false, 0},  {".", false, 0},
      {"-", false, 0},      {"1e", false, 0},        {"1,5", false, 0}, {"1e999", false, 0}, {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // No case has the value 123, so finding it afterwards proves that a refused text wrote
    // nothing.
    double d = 123.0;
    EXPECT_EQ(engine::ParseDouble(c.Text, d), c.Ok) << '"' << c.Text << '"';
    EXPECT_EQ(d, c.Ok ? c.Value : 123.0) << '"' << c.Text << '"';
    float f = 123.0f;
    EXPECT_EQ(engine::ParseFloat(c.Text, f), c.Ok) << '"' << c.Text << '"';
    EXPECT_EQ(f, c.Ok ? static_cast<float>(c.Value) : 123.0f) << '"' << c.Text << '"';
  }
}

TEST(ParseNumber, FloatsAreRoundedCorrectlyAndTheirRangeIsChecked) {
  float f = 0.0f;
  ASSERT_TRUE(engine::ParseFloat("0.1", f));
  EXPECT_EQ(f, 0.1f);
  // This is 2^24 + 1, where neighbouring floats are 2 apart.
  ASSERT_TRUE(engine::ParseFloat("16777217", f));  // halfway between two floats: to even
  EXPECT_EQ(f, 16777216.0f);
  // The largest float is about 3.4e38, so the range must be checked against the target type.
  EXPECT_FALSE(engine::ParseFloat("1e39", f));  // fine as a double, too large for a float
  double d = 0.0;
  EXPECT_TRUE(engine::ParseDouble("1e39", d));
  // A view into a longer text reads only its own characters.
  const std::string_view text = "2.5;9";
  // The view ends before the semicolon and has no terminator there; reading on would turn a valid
  // number into a refused text.
  ASSERT_TRUE(engine::ParseFloat(text.substr(0, 3), f));
  EXPECT_EQ(f, 2.5f);
}

}  // namespace
