/*
 * Checks each step a weight takes from typed text to whole pounds and back to text. ReadNumber
 * takes the leading number of a text, KgToLbs scales it, RoundWeight makes it a whole number in
 * the range -32768 to 32767 or yields nothing, the checked operations keep sums, differences and
 * products in that range, and IntegerText writes the result. Tables of cases drive most tests. The
 * only state shared between tests is the process's locale, which one test changes and puts back,
 * so the tests may run in any order.
 */
#include "model/numeric.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <optional>
#include <string>

using namespace tarvelle;

namespace {

struct ReadCase
{
    const char *text;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; without it a failing case is listed as raw bytes.
void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << '"' << c.text << "\" -> " << c.expected;
}

// The suite needs a name other than ReadNumber, because GoogleTest does not let plain TEST cases
// and a fixture share one suite.
class ReadNumberTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadNumberTest, ReadsTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(ReadNumber(GetParam().text), GetParam().expected)
        << '"' << GetParam().text << '"';
}

// Reading stops at the first character that cannot continue the number: "1.2.3" gives 1.2 at the
// second period, "12e3" gives 12 as exponents are not read, and "--5" gives 0 as no digit follows
// the first sign. The two-byte letter is a literal apart from the "5" because a hex escape
// swallows every hex digit after it.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ReadNumberTest,
    testing::Values(ReadCase {"84", 84}, ReadCase {"81.5 kg", 81.5}, ReadCase {"1,5", 1},
                    ReadCase {"-20", -20}, ReadCase {"", 0}, ReadCase {"abc", 0},
                    ReadCase {"  \t 42", 42}, ReadCase {"+7", 7}, ReadCase {"-", 0},
                    ReadCase {"+", 0}, ReadCase {".", 0}, ReadCase {"-.", 0}, ReadCase {".5", 0.5},
                    ReadCase {"5.", 5}, ReadCase {"1.2.3", 1.2}, ReadCase {"--5", 0},
                    ReadCase {"- 5", 0}, ReadCase {"5518.5", 5518.5}, ReadCase {"007", 7},
                    ReadCase {"12e3", 12}, ReadCase {"0x10", 0},
                    ReadCase {"\xc3\xa9"
                              "5",
                              0},
                    ReadCase {"5\xc3\xa9", 5}, ReadCase {"84\n", 84}));

TEST(ReadNumber, NumbersBeyondADoubleAreInfiniteOrZero)
{
    const std::string huge(400, '9');
    // Compared exactly, since EXPECT_DOUBLE_EQ would also accept the largest finite double as
    // equal to infinity.
    EXPECT_EQ(ReadNumber(huge), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ReadNumber("-" + huge), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ReadNumber("0." + std::string(400, '0') + "1"), 0.0);
    // Many digits that still fit are read, not cut short.
    EXPECT_DOUBLE_EQ(ReadNumber("000000000000000000000000000000084.000000000000000000001"), 84.0);
}

// For one test, a comma for the decimal point in the C library (the locale
// `name`) and in C++'s global locale, both set back to "C" however the test
// ends. The C++ side takes the comma as a facet of its own: glibc's newlocale
// leaks its search path when LOCPATH is set.
struct CommaDecimalLocale
{
    struct CommaDecimal : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // Groups of three, so a stream using the global locale would write 10593 as "10.593".
        std::string do_grouping() const override { return "\3"; }
    };

    explicit CommaDecimalLocale(const char *name)
        : set(std::setlocale(LC_ALL, name) != nullptr)
    {
        // A locale built from a facet has no name, so making it global leaves the C library's
        // locale as setlocale just set it. The locale owns the facet and deletes it.
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    }
    ~CommaDecimalLocale()
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
    // Kept for the test to assert on, since a fatal assertion cannot be used in a constructor.
    const bool set;
};

// German writes 1.234,5: a reading that followed the locale would stop at the
// period. On Linux the build makes de_DE.UTF-8 and ctest names it in LOCPATH;
// Windows has German under its own kind of name.
#ifdef _WIN32
constexpr const char *GermanLocale = "German_Germany.1252";
#else
constexpr const char *GermanLocale = "de_DE.UTF-8";
#endif

TEST(ReadNumber, IgnoresTheLocale)
{
    const CommaDecimalLocale german(GermanLocale);
    const char *folder = std::getenv("LOCPATH");
    ASSERT_TRUE(german.set) << "no " << GermanLocale
                            << " locale; LOCPATH=" << (folder ? folder : "(unset)");
    // Both locales must really use the comma first, or the readings below would pass without
    // proving anything. A reading that followed the locale would give 81 for "81.5" and 1.5 for
    // "1,5".
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
    EXPECT_DOUBLE_EQ(ReadNumber("81.5"), 81.5);
    EXPECT_DOUBLE_EQ(ReadNumber("1,5"), 1.0);
    EXPECT_DOUBLE_EQ(ReadNumber("5518.5"), 5518.5);
    EXPECT_EQ(IntegerText(10593), "10593");
    EXPECT_EQ(IntegerText(-1234), "-1234");
}

struct RoundCase
{
    double value;
    int expected;
};

void PrintTo(const RoundCase &c, std::ostream *out)
{
    *out << c.value << " -> " << c.expected;
}

class RoundWeightTest : public testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundWeightTest, RoundsHalvesToEven)
{
    // An empty result never equals an int, so a refused value fails here too.
    EXPECT_EQ(RoundWeight(GetParam().value), GetParam().expected) << GetParam().value;
}

// 0.49999999999999994 is the double just below a half; adding 0.5 and cutting off the fraction
// would give 1. The range applies to the rounded value: -32768.5 goes to the even -32768 and fits.
INSTANTIATE_TEST_SUITE_P(
    Halves, RoundWeightTest,
    testing::Values(RoundCase {0.5, 0}, RoundCase {1.5, 2}, RoundCase {2.5, 2}, RoundCase {3.5, 4},
                    RoundCase {-1.5, -2}, RoundCase {-2.5, -2}, RoundCase {-0.5, 0},
                    RoundCase {5518.5, 5518}, RoundCase {5519.5, 5520},
                    RoundCase {0.49999999999999994, 0}, RoundCase {2.5000000000000004, 3},
                    RoundCase {-0.0, 0}, RoundCase {32767.4, 32767}, RoundCase {-32768.5, -32768},
                    RoundCase {-32767.6, -32768}, RoundCase {185.188332, 185}));

TEST(RoundWeight, FailsOutsideTheRange)
{
    // 32767.5 goes to the even 32768, one too many. NaN compares false with both limits, so a
    // check that only asks whether a value is too small or too large lets it through.
    for (double value :
         {32767.5, 32768.0, -32768.51, -32769.0, 1e300, -1e300,
          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(RoundWeight(value), std::nullopt) << value;
}

TEST(KilogramsToPounds, FollowTheWorkedExamples)
{
    const struct
    {
        const char *kilograms;
        int pounds;
    } cases[] = {{"84", 185},
                 {"81", 179},
                 {"500", 1102},
                 {"-100", -220},
                 {"90", 198},
                 {"84.5", 186},
                 {"250", 551},
                 {"14863", 32767},
                 {"-10", -22},
                 // 8377.5674 lbs: a factor of 2.2046 would give 8377.
                 {"3800", 8378}};
    // Rounding comes after the conversion: 84.5 kg is 186.29 lbs, hence 186, while rounding the
    // kilograms to 84 first would give 185.
    for (const auto &c : cases)
        EXPECT_EQ(RoundWeight(ReadNumber(c.kilograms) * KgToLbs), c.pounds) << c.kilograms;
    // One kilogram more than the 14863 above: 32769.5 lbs, past the upper limit.
    EXPECT_EQ(RoundWeight(ReadNumber("14864") * KgToLbs), std::nullopt);
    EXPECT_EQ(RoundWeight(ReadNumber("-14864") * KgToLbs), std::nullopt);
}

TEST(CheckedArithmetic, NeverWraps)
{
    EXPECT_EQ(CheckedAdd(32766, 1), 32767);
    EXPECT_EQ(CheckedSubtract(-32767, 1), -32768);
    EXPECT_EQ(CheckedMultiply(20, 1109), 22180);
    EXPECT_EQ(CheckedMultiply(-1, 32767), -32767);
    EXPECT_EQ(CheckedMultiply(-1, -32767), 32767);
    EXPECT_EQ(CheckedAdd(32767, 1), std::nullopt);
    EXPECT_EQ(CheckedAdd(-32768, -1), std::nullopt);
    EXPECT_EQ(CheckedSubtract(-32768, 1), std::nullopt);
    // The range has one more negative value than positive ones, so taking away or negating -32768
    // gives 32768, which does not fit.
    EXPECT_EQ(CheckedSubtract(0, -32768), std::nullopt);
    EXPECT_EQ(CheckedMultiply(17, 2000), std::nullopt);
    EXPECT_EQ(CheckedMultiply(-1, -32768), std::nullopt);
    // The product is 2 to the power 30, whose low sixteen bits are all zero; a check made after
    // narrowing would see a valid 0.
    EXPECT_EQ(CheckedMultiply(-32768, -32768), std::nullopt);
}

// -32768 has no positive counterpart in sixteen bits, so it catches text made by negating in that
// width before writing digits.
TEST(IntegerText, IsPlainDigits)
{
    const struct
    {
        int value;
        const char *text;
    } cases[] = {{10950, "10950"}, {-220, "-220"},     {0, "0"}, {10593, "10593"},
                 {32767, "32767"}, {-32768, "-32768"}, {7, "7"}};
    for (const auto &c : cases)
        EXPECT_EQ(IntegerText(static_cast<Weight>(c.value)), c.text);
}

} // namespace
