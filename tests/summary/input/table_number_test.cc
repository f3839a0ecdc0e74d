// The number grammar of a table's cells: every ambiguous text under every
// option set either refused with its message or read to one value, the raw
// format's exponents never read, the value correctly rounded to double, and
// nestanova's own conversion under its arithmetic.
#include "summary/input/table_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "textio/free_form_reader.h"
#include "summary_support.h"

namespace nestanova::summary {
namespace {

using summary_testing::hex;

// The fields are, in order, the group separator, whether the comma is the decimal, and whether
// values are rounded to binary32. The last is false in all six styles here, so their expected
// values are full doubles; the tests of binary32 build their own style.
constexpr NumberStyle Plain{};
constexpr NumberStyle DecimalComma{Thousands::none, true, false};
constexpr NumberStyle GroupComma{Thousands::comma, false, false};
constexpr NumberStyle GroupPoint{Thousands::point, false, false};
constexpr NumberStyle GroupSpace{Thousands::space, false, false};
// Spaces group and the comma is the decimal, so the two roles need different characters; giving
// the comma both is what styleConflict reports further down.
constexpr NumberStyle GroupSpaceDecimalComma{Thousands::space, true, false};

/// "= 0x1.03b8p+13" for a value, "! PROBLEM" for a refusal.
std::string outcome(std::string_view text, const NumberStyle& style) {
  // Values are compared as hexadecimal text, which writes a double exactly, so a result one bit
  // off fails and no tolerance hides it. A problem is a phrase without its subject, such as "is
  // not a number"; readCell's messages show the quoted cell text before it.
  const TableNumber n = readTableNumber(text, style);
  return n.outcome == TableNumber::Outcome::value ? "= " + hex(n.value) : "! " + n.problem;
}

TEST(TableNumber, AmbiguousTextsUnderEachOptionSet) {
  // Both readings of 8,311 are well formed and differ by a factor of 1000, so the reader must name
  // both options and choose neither. --thousands space does not settle it, because that option
  // says nothing about the comma.
  const std::string twoReadings =
      "! is not a number; it reads as 8.311 with --decimal-comma or as 8311 with --thousands ,: give the option the "
      "file is written with";
  // Each refusal is matched as a whole message, so a change of wording in the reader has to be
  // made here too. A hint names an option only where the text would then read as a number: 3,14
  // gets --decimal-comma alone, since two digits cannot be a group.
  const struct {
    const char* text;
    NumberStyle style;
    std::string expected;
  } cases[] = {
      // A comma and three digits: a group or a decimal, never guessed.
      {"8,311", Plain, twoReadings},
      {"8,311", GroupSpace, twoReadings},
      {"8,311", GroupComma, "= " + hex(8311)},
      {"8,311", DecimalComma, "= " + hex(8.311)},
      {"8,311", GroupPoint, "= " + hex(8.311)},  // --thousands . leaves the comma as the decimal
      {"1,234,567", Plain, "! is not a number; it reads as 1234567 with --thousands ,: give it if the file is written so"},
      {"1,234,567", DecimalComma,
       "! is not a number; it reads as 1234567 with --thousands ,: give it if the file is written so"},
      {"1,234,567", GroupComma, "= " + hex(1234567)},
      // A comma that cannot be a group.
      {"3,14", Plain, "! is not a number; it reads as 3.14 with --decimal-comma: give it if the file is written so"},
      {"3,14", GroupComma,
       "! is not a number: with --thousands , the comma separates groups of three digits; it reads as 3.14 with "
       "--decimal-comma: give it if the file is written so"},
      {"0,500", GroupComma,
       "! is not a number: with --thousands , the comma separates groups of three digits; it reads as 0.5 with "
       "--decimal-comma: give it if the file is written so"},
      {"12,5000", DecimalComma, "= " + hex(12.5)},
      {"1,2,3", GroupComma, "! is not a number: with --thousands , the comma separates groups of three digits"},
      // A comma and a point: one reading only, by --thousands.
      {"1.234,5", Plain, "! is not a number; it reads as 1234.5 with --thousands .: give it if the file is written so"},
      {"1.234,5", DecimalComma,
       "! is not a number: with --decimal-comma a number has no point; it reads as 1234.5 with --thousands .: give it "
       "if the file is written so"},
      {"1.234,5", GroupComma,
       "! is not a number: with --thousands , the comma separates groups of three digits; it reads as 1234.5 with "
       "--thousands .: give it if the file is written so"},
      {"1.234,5", GroupPoint, "= " + hex(1234.5)},
      {"1,234.5", DecimalComma,
       "! is not a number: with --decimal-comma a number has no point; it reads as 1234.5 with --thousands ,: give it "
       "if the file is written so"},
      {"1,234.5", GroupPoint,
       "! is not a number: with --thousands . the point separates groups of three digits; it reads as 1234.5 with "
       "--thousands ,: give it if the file is written so"},
      {"1,234.5", GroupComma, "= " + hex(1234.5)},
      // A point: the decimal unless --thousands . says otherwise.
      {"1.234", Plain, "= " + hex(1.234)},
      {"1.234", GroupComma, "= " + hex(1.234)},
      {"1.234", GroupPoint, "= " + hex(1234)},
      {"1.234", DecimalComma,
       "! is not a number: with --decimal-comma a number has no point; it reads as 1.234 without --decimal-comma or "
       "as 1234 with --thousands .: give the option the file is written with"},
      {"1.5", GroupPoint,
       "! is not a number: with --thousands . the point separates groups of three digits; it reads as 1.5 without "
       "--thousands .: give it if the file is written so"},
      // Spaces, also the no-break and narrow no-break spaces of typeset exports.
      {"12 500", Plain, "! is not a number; it reads as 12500 with --thousands space: give it if the file is written so"},
      {"12 500", GroupSpace, "= " + hex(12500)},
      {"12\xC2\xA0" "500.25", GroupSpace, "= " + hex(12500.25)},
      {"1\xE2\x80\xAF" "234\xE2\x80\xAF" "567", GroupSpace, "= " + hex(1234567)},
      {"12 500,5", GroupSpaceDecimalComma, "= " + hex(12500.5)},
      {"12 50", GroupSpace, "! is not a number"},
      // Plain forms read the same under every option set that keeps their decimal.
      {"-.5e-1", GroupComma, "= " + hex(-0.05)},
      {"+7", Plain, "= " + hex(7)},
      {"5.", Plain, "= " + hex(5)},
      {",5", DecimalComma, "= " + hex(0.5)},
      {"-0", Plain, "= " + hex(0.0)},  // +0: a zero has no sign
      {"1E+3", Plain, "= " + hex(1000)},
      {".", Plain, "! is not a number"},
      {"-", Plain, "! is not a number"},
      {"5e", Plain, "! is not a number"},
      {"1e5.5", Plain, "! is not a number"},
      {"0x10", Plain, "! is not a number"},
      {"inf", Plain, "! is not a number"},
      {"nan", Plain, "! is not a number"},
      {"1e400", Plain, "! is beyond the range of double precision (about 1e-308 to 1e308)"},
      {"1e-400", Plain, "! is beyond the range of double precision (about 1e-308 to 1e308)"},
      {"1e39", NumberStyle{Thousands::none, false, true}, "! is beyond the single-precision range"},
      {"1e32000", NumberStyle{Thousands::none, false, true}, "! has an exponent of 32000 or more"},
      {"8,311", NumberStyle{Thousands::none, false, true},
       "! is not a number; it reads as 8.311 with --decimal-comma or as 8311 with --thousands ,: give the option the "
       "file is written with"},
  };
  // The text is quoted on failure because some cases hold spaces or no-break spaces that would
  // otherwise be hard to see.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text, c.style), c.expected) << "'" << c.text << "'";
}

TEST(TableNumber, RawExponentsDatesAndRangesAreNeverNumbers) {
  // One reason serves all these texts and takes precedence over the separator messages: 1.5+3
  // under DecimalComma also has a point that style forbids, yet this reason is the one expected.
  const std::string why =
      "! is not a number: an exponent is written after e or E (as 5e-10), and a date or a range is not a value";
  // A sign is allowed at the start or after e, not between digits. The raw-data reader takes 1.5-3
  // as 0.0015, but in a table 5-10 may be a range and 2024-01 a month, so reading them as
  // exponents would turn them silently into tiny or wrong numbers. In -3-4 the first sign is fine
  // and the second causes the refusal.
  for (const char* text : {"2024-01", "2024-01-05", "5-10", "12+3", "1.5+3", "1.5-3", "1.5D3", "1.5d-3", "-3-4"})
    for (const NumberStyle& style :
         {Plain, DecimalComma, GroupComma, GroupPoint, GroupSpace, NumberStyle{Thousands::none, false, true}})
      EXPECT_EQ(outcome(text, style), why) << "'" << text << "'";
}

TEST(TableNumber, DoublesAreCorrectlyRounded) {
  // From 2^53 on, doubles are 2 apart, so odd integers are ties. 2^53 + 1 goes down to 2^53, while
  // 2^53 + 3 goes up to 2^53 + 4, the neighbour with the even last bit; the pair catches a reader
  // that settles ties in one fixed direction. The last case is the largest finite double, which
  // must not be refused as out of range.
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"16.859375", 0x1.0dcp+4},               // exact in binary32 and binary64
      {"1.70589", 0x1.b4b5350092ccfp+0},
      {"0.1", 0x1.999999999999ap-4},
      {"9007199254740993", 0x1p+53},           // 2^53 + 1: halfway, to the even neighbour
      {"9007199254740995", 0x1.0000000000002p+53},
      {"2.2250738585072014e-308", 0x1p-1022},  // the smallest normal double
      {"4.9e-324", 0x0.0000000000001p-1022},   // the smallest subnormal
      {"1.7976931348623157e308", 0x1.fffffffffffffp+1023},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text, Plain), "= " + hex(c.expected)) << c.text;
}

/// `digits` with a point before the last `decimals` of them, written by
/// `style`: its decimal separator, and its group separator every three digits.
std::string written(const std::string& digits, size_t decimals, const NumberStyle& style, const char* group) {
  // `decimals` must not exceed the number of digits, or the unsigned subtraction wraps around; the
  // caller keeps it below, so at least one digit stands before the decimal separator.
  const std::string whole = digits.substr(0, digits.size() - decimals);
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    // Groups are counted from the right: 1234567 gets a separator before indexes 1 and 4, giving
    // 1,234,567. The test i > 0 keeps 123456 from starting with one. The separator is a string
    // because a no-break space takes two bytes in UTF-8.
    if (i > 0 && (whole.size() - i) % 3 == 0 && *group) out += group;
    out += whole[i];
  }
  if (decimals > 0) out += style.decimal() + digits.substr(digits.size() - decimals);
  return out;
}

TEST(TableNumber, EveryWritingOfOneValueReadsAlike) {
  std::mt19937_64 random(20261225);
  // Up to 17 digits go beyond the 53 bits of a double, so many draws need real rounding. The fixed
  // seed makes a failure repeatable.
  std::uniform_int_distribution<int> digit(0, 9), length(1, 17);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string digits(static_cast<size_t>(length(random)), '0');
    for (char& d : digits) d = static_cast<char>('0' + digit(random));
    // A leading zero would give texts such as 0,500, which the comma-group style refuses. A lone 0
    // may stay, as it forms no group.
    if (digits.size() > 1 && digits[0] == '0') digits[0] = '1';
    const size_t decimals = static_cast<size_t>(digit(random)) % digits.size();
    const std::string plain = written(digits, decimals, Plain, "");
    double expected = 0;
    // The plain text has a point and no groups, so from_chars can read it without any style and
    // gives a correctly rounded reference that does not depend on the reader under test.
    std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    // With digits 1234567 and two decimals the texts are 12345.67, then 12345,67, then 12,345.67,
    // then 12.345,67, then 12 345.67, and last 12 345,67 with a no-break space. All six must give
    // the double of 12345.67.
    for (const auto& [style, group] : {std::pair{Plain, ""}, std::pair{DecimalComma, ""}, std::pair{GroupComma, ","},
                                       std::pair{GroupPoint, "."}, std::pair{GroupSpace, " "},
                                       std::pair{GroupSpaceDecimalComma, "\xC2\xA0"}}) {
      const std::string text = written(digits, decimals, style, group);
      EXPECT_EQ(outcome(text, style), "= " + hex(expected)) << "'" << text << "' (" << plain << ")";
    }
  }
}

TEST(TableNumber, SingleIsNestanovasOwnConversion) {
  const NumberStyle single{Thousands::none, false, true};
  std::mt19937_64 random(7);
  // The exponents reach both ends of binary32's range, whose largest value is about 3.4e38, so
  // some draws overflow and the refusal below is exercised as well.
  std::uniform_int_distribution<int> digit(0, 9), length(1, 12), exponent(-40, 38);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string text(static_cast<size_t>(length(random)), '0');
    for (char& d : text) d = static_cast<char>('0' + digit(random));
    // The remainder is below the length, so a digit always follows the point: 1234 with a draw of
    // 6 becomes 12.34, and a draw of 0 gives the form .1234.
    text.insert(static_cast<size_t>(digit(random)) % text.size(), ".");
    if (trial % 3 == 0) text += "e" + std::to_string(exponent(random));
    const RealConversion real = convertReal(text);
    const TableNumber n = readTableNumber(text, single);
    // Where nestanova's conversion gives no value, the table reader must refuse too, and as out of
    // range, since these texts are well-formed numbers.
    if (real.outcome != RealConversion::Outcome::value) {
      EXPECT_EQ(n.outcome, TableNumber::Outcome::outOfRange) << text;
      continue;
    }
    ASSERT_EQ(n.outcome, TableNumber::Outcome::value) << text;
    // Comparing bits leaves no tolerance and also tells +0 from -0.
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(n.value)), std::bit_cast<uint32_t>(real.value)) << text;
    // The cast in the comparison above would hide surplus precision: the double nearest 0.1 also
    // becomes the right float. A value that survives the trip through float unchanged was already
    // binary32.
    EXPECT_EQ(n.value, static_cast<double>(static_cast<float>(n.value))) << text << ": not a binary32 value";
  }
  // Ties away from zero, as nestanova stores: 2^24 + 1 is halfway.
  EXPECT_EQ(outcome("16777217", single), "= " + hex(16777218));
  // The random texts have no separators, so this case shows that groups and a decimal comma also
  // work in single precision. 1234.5 is exact in binary32, hence the same expected value.
  EXPECT_EQ(outcome("1.234,5", NumberStyle{Thousands::point, false, true}), "= " + hex(1234.5));
}

TEST(TableNumber, CommaGroupsOfAColumn) {
  // These texts settle the comma's role by themselves, through a second group or a point after the
  // group.
  for (const char* text : {"1,234,567", "1,234.5", "-12,345,678.25"}) EXPECT_TRUE(showsCommaGroups(text)) << text;
  // 8,311 stays out because its single comma could be a decimal; 1,23,456 has a group of two
  // digits, and in 1.234,5 the comma comes after the point.
  for (const char* text : {"8,311", "3,14", "1.5", "1,23,456", "12", "1.234,5"}) EXPECT_FALSE(showsCommaGroups(text)) << text;
}

TEST(TableNumber, LooksGrouped) {
  // This is the ambiguous shape: a single comma, one to three digits before it that do not start
  // with 0, and exactly three after.
  for (const char* text : {"8,311", "-12,500", "+999,000"}) EXPECT_TRUE(looksGrouped(text)) << text;
  // 1,234,567 is refused here although showsCommaGroups accepts it, because two commas leave no
  // decimal reading and so no doubt.
  for (const char* text : {"0,512", "3,14", "1,2345", "1,234,567", "1234,567", "8311", "8.311", ",311", "8,31a"})
    EXPECT_FALSE(looksGrouped(text)) << text;
}

TEST(TableNumber, OptionValues) {
  EXPECT_EQ(parseThousands(","), Thousands::comma);
  EXPECT_EQ(parseThousands("point"), Thousands::point);
  EXPECT_EQ(parseThousands("space"), Thousands::space);
  // An explicit none has its own value, distinct from the Thousands::none of a style without the
  // option, so a caller can tell a stated choice from silence.
  EXPECT_EQ(parseThousands("none"), Thousands::confirmedNone);
  EXPECT_EQ(parseThousands("'"), std::nullopt);
  // --thousands none reads as no --thousands does, and names the same options in its hints.
  EXPECT_EQ(outcome("1.5", NumberStyle{Thousands::confirmedNone, true, false}),
            "! is not a number: with --decimal-comma a number has no point; it reads as 1.5 without --decimal-comma: "
            "give it if the file is written so");
  EXPECT_EQ(styleConflict(NumberStyle{Thousands::comma, true, false}),
            "--thousands , and --decimal-comma cannot both have the comma");
  // Point groups with a decimal comma agree: GroupPoint alone already reads 1.234,5 as 1234.5.
  EXPECT_EQ(styleConflict(NumberStyle{Thousands::point, true, false}), std::nullopt);
}

}  // namespace
}  // namespace nestanova::summary
