// Numeric rules of the loader: how a box's text becomes a number, how kilograms
// become pounds, and how weights are rounded, combined and written as text.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvelle {

// Every stored weight and count: whole pounds in a signed 16-bit integer.
using Weight = std::int16_t;

inline constexpr Weight MinimumWeight = INT16_MIN;
inline constexpr Weight MaximumWeight = INT16_MAX;

// Pounds per kilogram; the only unit factor. Fuel is entered in pounds already.
inline constexpr double KgToLbs = 2.204623;

// Save's refusal of a weight out of range. The rules here never raise it: a
// value that leaves the 16-bit range is an everyday entry (one digit too
// many), so they return it as std::nullopt and the caller decides.
class OverflowError : public std::overflow_error
{
public:
    using std::overflow_error::overflow_error;
};

// The leading number of a text: blanks, an optional sign, digits with at most
// one period. A text without a number reads as 0; a comma ends the number.
// A number too large for a double reads as an infinity, which RoundWeight refuses.
double ReadNumber(std::string_view text);

// RoundWeight and the checked arithmetic are defined here, not in numeric.cpp,
// so that the value and its flag stay in registers: returned from another
// file, GCC passed each std::optional through memory, which doubled the cost
// of a seat click.

// Nearest whole pound, halves to the even neighbour; nothing outside
// -32768..32767, for NaN and for infinities.
inline std::optional<Weight> RoundWeight(double value)
{
    // In the default rounding mode, which the loader never changes, nearbyint
    // takes halves to the even neighbour. NaN fails both comparisons.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= MinimumWeight && rounded <= MaximumWeight))
        return std::nullopt;
    return static_cast<Weight>(rounded);
}

// 16-bit arithmetic that never wraps: nothing when the exact result does not
// fit. The builtins compute the exact result and say whether it fits a Weight.
inline std::optional<Weight> CheckedAdd(Weight left, Weight right)
{
    Weight result;
    if (__builtin_add_overflow(left, right, &result))
        return std::nullopt;
    return result;
}

inline std::optional<Weight> CheckedSubtract(Weight left, Weight right)
{
    Weight result;
    if (__builtin_sub_overflow(left, right, &result))
        return std::nullopt;
    return result;
}

inline std::optional<Weight> CheckedMultiply(Weight left, Weight right)
{
    Weight result;
    if (__builtin_mul_overflow(left, right, &result))
        return std::nullopt;
    return result;
}

// Plain decimal digits, "-" for negatives; no blank, no plus, no grouping,
// whatever the locale.
std::string IntegerText(Weight value);

} // namespace tarvelle
