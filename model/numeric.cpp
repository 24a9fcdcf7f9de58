#include "numeric.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tarvelle {

namespace {

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

bool isBlank(char character)
{
    return character == ' ' || character == '\t';
}

} // namespace

double ReadNumber(std::string_view text)
{
    std::size_t position = 0;
    while (position < text.size() && isBlank(text[position]))
        ++position;

    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }

    // Collect the digits and the one period; from_chars converts them without
    // any locale, so a comma can never act as a decimal separator.
    const std::size_t start = position;
    bool seenPeriod = false;
    bool seenDigit = false;
    bool nonZeroIntegerPart = false;
    while (position < text.size()) {
        const char character = text[position];
        if (isDigit(character)) {
            seenDigit = true;
            if (!seenPeriod && character != '0')
                nonZeroIntegerPart = true;
        } else if (character == '.' && !seenPeriod) {
            seenPeriod = true;
        } else {
            break;
        }
        ++position;
    }
    if (!seenDigit)
        return 0.0;

    const char *first = text.data() + start;
    const char *last = text.data() + position;
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(first, last, magnitude, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: too large becomes an infinity,
        // too small is as good as zero.
        magnitude = nonZeroIntegerPart ? HUGE_VAL : 0.0;
    } else if (error != std::errc() || end != last) {
        return 0.0; // cannot happen for the scanned characters
    }
    return negative ? -magnitude : magnitude;
}

std::string IntegerText(Weight value)
{
    char buffer[8];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace tarvelle
