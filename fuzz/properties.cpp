// Properties of the numeric rules and of the load file, each checked against a
// reference built another way: the number grammar as a regular expression read
// by strtod, rounding by the floating-point unit's own round-to-nearest-even,
// and arithmetic in 64 bits. The regular expressions are POSIX ones: the C
// library's matcher needs no stack per character and is fast enough for some
// thousand inputs a second under the sanitizers.
//
// Input layout: the whole input is the text (the text ReadNumber reads and the
// cargo box at Save). The loading state, the crew flag and the seat colours
// are read backwards from the end of the same bytes, as zero once the bytes
// are used up, so a short readable seed such as "84" still composes a whole
// file (a zero byte is an occupied seat). Each 4-byte window of the first
// WindowBytes bytes is also a pair of 16-bit weights for the arithmetic, and
// each 8-byte window a double for RoundWeight, so NaN, infinities and
// subnormals are reached too.
#include "properties.h"

#include "model/loadingstate.h"
#include "model/numeric.h"
#include "output/stationlist.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <regex.h>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelle::fuzz {

namespace {

// The front of the input that is also read as raw weights and doubles; every
// window throws when out of range, so the whole of a long input would cost
// more than it finds.
constexpr std::size_t WindowBytes = 16;

const std::uint8_t *currentData = nullptr;
std::size_t currentSize = 0;

[[noreturn]] void Violated(const char *property, const std::string &detail)
{
    std::fprintf(stderr, "\nproperty violated: %s\n%s\ninput (%zu bytes):", property,
                 detail.c_str(), currentSize);
    for (std::size_t index = 0; index < currentSize; ++index)
        std::fprintf(stderr, "%s%02x", index % 32 == 0 ? "\n  " : " ", currentData[index]);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    __builtin_trap();
}

std::string DoubleText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g (%a)", value, value);
    return buffer;
}

std::string WeightText(std::optional<std::int32_t> value)
{
    return value ? std::to_string(*value) : std::string("OverflowError");
}

// A POSIX extended regular expression matched against a whole string, NUL bytes
// included (REG_STARTEND). The C library finds the groups of a match several
// times slower than the match alone, so a pattern only gives them when asked.
class Pattern
{
public:
    Pattern(const char *pattern, bool groups)
        : groups_(groups)
    {
        if (regcomp(&compiled_, pattern, REG_EXTENDED | (groups ? 0 : REG_NOSUB)) != 0)
            Violated("reference pattern", std::string("cannot compile ") + pattern);
    }
    ~Pattern() { regfree(&compiled_); }
    Pattern(const Pattern &) = delete;
    Pattern &operator=(const Pattern &) = delete;

    // The groups of the match (0: the whole match; all empty when the pattern
    // gives none), or no match.
    std::optional<std::array<std::string, 5>> Match(std::string_view text) const
    {
        // A copy ending in NUL: the address sanitizer's regexec interceptor
        // reads up to the first NUL whatever the range says.
        const std::string terminated(text);
        std::array<regmatch_t, 5> groups {};
        groups[0].rm_so = 0;
        groups[0].rm_eo = static_cast<regoff_t>(text.size());
        if (regexec(&compiled_, terminated.c_str(), groups.size(), groups.data(), REG_STARTEND)
            != 0)
            return std::nullopt;
        std::array<std::string, 5> result;
        for (std::size_t group = 0; groups_ && group < groups.size(); ++group)
            if (groups[group].rm_so >= 0)
                result[group] = std::string(text.substr(
                    static_cast<std::size_t>(groups[group].rm_so),
                    static_cast<std::size_t>(groups[group].rm_eo - groups[group].rm_so)));
        return result;
    }

private:
    regex_t compiled_;
    bool groups_;
};

// The input read backwards from its end; zero once used up.
class TailReader
{
public:
    TailReader(const std::uint8_t *data, std::size_t size)
        : data_(data)
        , left_(size)
    { }

    std::uint8_t Byte() { return left_ > 0 ? data_[--left_] : std::uint8_t {0}; }

    Weight Int16()
    {
        const auto high = static_cast<std::uint16_t>(Byte() << 8);
        const auto bits = static_cast<std::uint16_t>(high | Byte());
        Weight value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t *data_;
    std::size_t left_;
};

// ---- references ------------------------------------------------------------

// The number grammar, read by the C library in the "C" locale.
double ReferenceNumber(std::string_view text)
{
    static const Pattern grammar("^[ \t]*([+-]?)([0-9]*\\.?[0-9]*)", true);
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const auto match = grammar.Match(text);
    if (!match)
        Violated("reference grammar", "the grammar, where every part is optional, did not match");
    const std::string &number = (*match)[2];
    if (number.find_first_of("0123456789") == std::string::npos)
        return 0.0;
    // strtod gives HUGE_VAL beyond the largest double and the nearest double
    // (maybe subnormal, maybe zero) below the smallest.
    const double magnitude = strtod_l(number.c_str(), nullptr, cLocale);
    return (*match)[1] == "-" ? -magnitude : magnitude;
}

// Nearest whole pound, halves to even, by the FPU; empty outside 16 bits.
std::optional<std::int32_t> ReferenceRound(double value)
{
    const double rounded = std::nearbyint(value);
    // Written so that NaN fails the test too.
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> InWeightRange(std::int64_t exact)
{
    if (exact < -32768 || exact > 32767)
        return std::nullopt;
    return static_cast<std::int32_t>(exact);
}

// Pounds per kilogram, written out here rather than taken from the header so a
// changed factor shows.
constexpr double PoundsPerKilogram = 2.204623;

// ---- properties ------------------------------------------------------------

void CheckReadNumber(std::string_view text)
{
    const double actual = ReadNumber(text);
    const double expected = ReferenceNumber(text);
    // == treats +0 and -0 as equal and an infinity as equal to itself; NaN never.
    if (!(actual == expected))
        Violated("ReadNumber agrees with the grammar read by strtod",
                 "ReadNumber " + DoubleText(actual) + ", reference " + DoubleText(expected));
}

void CheckRoundWeight(double value)
{
    std::optional<std::int32_t> actual;
    try {
        actual = RoundWeight(value);
    } catch (const OverflowError &) {
    }
    const std::optional<std::int32_t> expected = ReferenceRound(value);
    if (actual != expected)
        Violated("RoundWeight rounds halves to even and refuses what leaves 16 bits",
                 "value " + DoubleText(value) + ": RoundWeight " + WeightText(actual)
                     + ", reference " + WeightText(expected));
}

void CheckArithmetic(Weight left, Weight right)
{
    const struct
    {
        const char *name;
        Weight (*operation)(Weight, Weight);
        std::int64_t exact;
    } operations[] = {
        {"CheckedAdd", CheckedAdd, std::int64_t {left} + right},
        {"CheckedSubtract", CheckedSubtract, std::int64_t {left} - right},
        {"CheckedMultiply", CheckedMultiply, std::int64_t {left} * right},
    };
    for (const auto &operation : operations) {
        std::optional<std::int32_t> actual;
        try {
            actual = operation.operation(left, right);
        } catch (const OverflowError &) {
        }
        const std::optional<std::int32_t> expected = InWeightRange(operation.exact);
        if (actual != expected)
            Violated(
                "checked arithmetic gives the exact result or OverflowError, never a wrapped one",
                std::string(operation.name) + "(" + std::to_string(left) + ", "
                    + std::to_string(right) + "): " + WeightText(actual) + ", exact "
                    + WeightText(expected));
    }
}

void CheckIntegerText(Weight value)
{
    const std::string actual = IntegerText(value);
    const std::string expected = std::to_string(int {value});
    if (actual != expected)
        Violated("IntegerText is plain decimal digits",
                 "'" + actual + "', expected '" + expected + "'");
}

// The colour of one seat button from one byte (and three more for an arbitrary
// colour): mostly exactly occupied or exactly empty, often a near miss of
// occupied that must count as empty.
SeatColor ReadSeatColor(TailReader &tail)
{
    const std::uint8_t selector = tail.Byte();
    switch (selector % 4) {
    case 0:
        return {0, 255, 0};
    case 1:
        return {255, 0, 0};
    case 2: {
        SeatColor nearMiss {0, 255, 0};
        std::uint8_t *channels[] = {&nearMiss.red, &nearMiss.green, &nearMiss.blue};
        std::uint8_t &channel = *channels[(selector >> 2) % 3];
        channel = static_cast<std::uint8_t>((selector & 0x40) != 0 ? channel + 1 : channel - 1);
        return nearMiss;
    }
    default: {
        const std::uint8_t red = tail.Byte();
        const std::uint8_t green = tail.Byte();
        return {red, green, tail.Byte()};
    }
    }
}

// The stations as the file must name them, in the order it must write them.
constexpr std::array<std::string_view, 20> SeatLabels
    = {"Seat 1A", "Seat 1B", "Seat 2A", "Seat 2B", "Seat 3A", "Seat 3B",         "Seat 4A",
       "Seat 4B", "Seat 5A", "Seat 5B", "Seat 6A", "Seat 6B", "Seat 7A",         "Seat 7B",
       "Seat 8A", "Seat 8B", "Seat 9A", "Seat 9B", "Seat 9C", "Flight Attendant"};

struct ExpectedLine
{
    std::string_view label;
    std::int32_t weight;
};

std::int64_t ParseInteger(const std::string &digits)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        Violated("load file line numbers are readable", "cannot read '" + digits + "'");
    return value;
}

void CheckComposeLoadFile(std::string_view cargoText, TailReader &tail)
{
    LoadingState state;
    state.CrewWeightOutOfRange = (tail.Byte() & 0x80) != 0;
    for (Weight *field : {&state.EmptyWeight, &state.CurrentWeight, &state.PassengerCount,
                          &state.AvgPassengerWeight, &state.PassengerWeight, &state.CrewWeight,
                          &state.CargoWeight, &state.FuelWeight, &state.StationIndex})
        *field = tail.Int16();
    std::array<SeatColor, SeatCount> colors;
    for (SeatColor &color : colors)
        color = ReadSeatColor(tail);

    CheckArithmetic(state.PassengerCount, state.AvgPassengerWeight);
    CheckArithmetic(state.CurrentWeight, state.PassengerWeight);

    const std::optional<std::int32_t> cargo
        = ReferenceRound(ReferenceNumber(cargoText) * PoundsPerKilogram);
    const bool mustRefuse = state.CrewWeightOutOfRange || !cargo;

    std::optional<LoadFileContent> content;
    try {
        content = ComposeLoadFile(state, colors, cargoText);
    } catch (const OverflowError &error) {
        if (!mustRefuse)
            Violated("ComposeLoadFile refuses only a crew or cargo weight out of range",
                     std::string("refused with '") + error.what() + "', reference cargo "
                         + WeightText(cargo));
        return;
    }
    if (mustRefuse)
        Violated("ComposeLoadFile refuses a crew or cargo weight out of range",
                 std::string("composed although ")
                     + (state.CrewWeightOutOfRange ? "the crew weight is flagged out of range"
                                                   : "the cargo weight is out of range"));

    std::vector<ExpectedLine> expected;
    for (std::size_t seat = 0; seat < SeatCount; ++seat) {
        const SeatColor color = colors[seat];
        if (color.red == 0 && color.green == 255 && color.blue == 0)
            expected.push_back(
                {SeatLabels[seat],
                 seat + 1 < SeatCount ? state.AvgPassengerWeight : state.CrewWeight});
    }
    expected.push_back({"Captain", state.CrewWeight});
    expected.push_back({"First Officer", state.CrewWeight});
    expected.push_back({"Aft Cargo Bay", *cargo});

    static const Pattern lineGrammar(
        R"(^station_load\.(0|[1-9][0-9]*)=(-?(0|[1-9][0-9]*))\.000, -?[0-9]+\.[0-9]{3}, )"
        R"(-?[0-9]+\.[0-9]{3}, [0-9]+\.[0-9]{3} // )"
        R"((Seat [1-9][ABC]|Flight Attendant|Captain|First Officer|Aft Cargo Bay)$)",
        false);

    const std::string &bytes = content->bytes;
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            Violated("the load file is ASCII",
                     "byte " + std::to_string(static_cast<unsigned char>(byte)));

    std::size_t start = 0;
    std::size_t lineNumber = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            Violated("every line of the load file ends with CR LF", "text after the last CR LF");
        const std::string line = bytes.substr(start, end - start);
        start = end + 2;
        if (!lineGrammar.Match(line))
            Violated("every line of the load file follows the line grammar", "line '" + line + "'");
        // The grammar holds, so the fields lie between these fixed marks.
        const std::size_t equals = line.find('=');
        const std::string number = line.substr(13, equals - 13);
        const std::string weight = line.substr(equals + 1, line.find(".000,") - equals - 1);
        const std::string label = line.substr(line.find(" // ") + 4);
        if (lineNumber >= expected.size())
            Violated("the load file has a line per occupied seat and three more",
                     "more than " + std::to_string(expected.size()) + " lines");
        const ExpectedLine &want = expected[lineNumber];
        if (ParseInteger(number) != static_cast<std::int64_t>(lineNumber))
            Violated("the load file numbers its lines 0..n-1",
                     "line " + std::to_string(lineNumber) + " is '" + line + "'");
        if (label != want.label)
            Violated("the load file writes the stations in station order",
                     "line " + std::to_string(lineNumber) + " is '" + line + "', expected station "
                         + std::string(want.label));
        if (ParseInteger(weight) != want.weight)
            Violated("each station line carries its weight",
                     "line '" + line + "', expected weight " + std::to_string(want.weight));
        ++lineNumber;
    }
    if (lineNumber != expected.size())
        Violated("the load file has a line per occupied seat and three more",
                 std::to_string(lineNumber) + " lines, expected "
                     + std::to_string(expected.size()));
    if (content->stationIndex != static_cast<std::int64_t>(expected.size())
        || content->cargoWeight != *cargo)
        Violated("ComposeLoadFile reports the lines it wrote and the cargo it wrote",
                 "stationIndex " + std::to_string(content->stationIndex) + ", cargoWeight "
                     + std::to_string(content->cargoWeight));
}

// The weight refresh with the input in one box and texts near the limits in the
// others: the weight is the step-by-step sum when every step fits; otherwise an
// entry is named only when its own pounds do not fit, and else the end of the
// range the failing step passed.
void CheckRefresh(std::string_view text, TailReader &tail)
{
    static constexpr std::string_view others[]
        = {"",      "81",    "5518",   "8000",  "15000", "-14000", "14864", "-14864",
           "32768", "30000", "-20000", "10000", "6000",  "-13000", "84",    "1e9"};
    std::string_view boxes[3]; // crew, cargo, fuel
    const std::uint8_t choice = tail.Byte();
    for (std::string_view &box : boxes)
        box = others[tail.Byte() % std::size(others)];
    boxes[choice % 3] = text;
    const bool includeFuel = (choice & 0x80) != 0;
    LoadingState state;
    state.EmptyWeight = 10593;
    state.PassengerWeight = tail.Int16();
    state.FuelWeight = tail.Int16();
    const LoadingState before = state;

    const auto fuel = ReferenceRound(ReferenceNumber(boxes[2]));
    const auto cargo = ReferenceRound(ReferenceNumber(boxes[1]) * PoundsPerKilogram);
    const auto oneCrewMember = ReferenceRound(ReferenceNumber(boxes[0]) * PoundsPerKilogram);
    WeightFault fault = WeightFault::None;
    std::optional<std::int32_t> weight;
    if (includeFuel && !fuel)
        fault = WeightFault::Fuel;
    else if (!cargo)
        fault = WeightFault::Cargo;
    else if (!oneCrewMember)
        fault = WeightFault::Crew;
    else {
        const double crewAndEmpty = ReferenceNumber(boxes[0]) * 2 * PoundsPerKilogram + 10593;
        weight = ReferenceRound(crewAndEmpty);
        double passed = crewAndEmpty;
        for (const std::int32_t term : {std::int32_t {state.PassengerWeight}, *cargo,
                                        includeFuel ? *fuel : std::int32_t {0}}) {
            if (!weight)
                break;
            passed = double(term);
            weight = InWeightRange(std::int64_t {*weight} + term);
        }
        if (!weight)
            fault = passed > 0 ? WeightFault::TotalAboveRange : WeightFault::TotalBelowRange;
    }

    const RefreshResult result = RefreshWeight(state, {boxes[0], boxes[1], boxes[2], includeFuel});
    const std::string detail = "crew '" + std::string(boxes[0]) + "', cargo '"
        + std::string(boxes[1]) + "', fuel '" + std::string(boxes[2]) + "', fuel "
        + (includeFuel ? "in" : "out") + ", passengers " + std::to_string(before.PassengerWeight)
        + ": weight " + WeightText(result.weight) + ", fault " + std::to_string(int(result.fault))
        + "; reference " + WeightText(weight) + ", fault " + std::to_string(int(fault));
    const std::optional<std::int32_t> actual
        = result.weight ? std::optional<std::int32_t>(*result.weight) : std::nullopt;
    if (actual != weight || result.fault != fault || result.fuelOutOfRange != !fuel)
        Violated("the refresh names an entry only when its own weight does not fit", detail);
    const bool stored = state.CurrentWeight == (weight ? *weight : before.CurrentWeight)
        && state.CargoWeight == (weight ? *cargo : before.CargoWeight)
        && state.FuelWeight == (weight && fuel ? *fuel : before.FuelWeight);
    if (!stored)
        Violated("the refresh stores its weights only when they are shown, the fuel only in range",
                 detail);
}

} // namespace

void CheckProperties(const std::uint8_t *data, std::size_t size)
{
    currentData = data;
    currentSize = size;
    if (std::fesetround(FE_TONEAREST) != 0)
        Violated("reference rounding", "cannot set round-to-nearest");

    const std::string_view text(reinterpret_cast<const char *>(data), size);
    CheckReadNumber(text);

    // The doubles the loader rounds: a box's number as pounds, as kilograms, and
    // the crew-and-empty-weight sum of the weight refresh.
    const double number = ReadNumber(text);
    CheckRoundWeight(number);
    CheckRoundWeight(number * PoundsPerKilogram);
    CheckRoundWeight(number * 2 * PoundsPerKilogram + 10593);
    const std::size_t windowBytes = std::min(size, WindowBytes);
    for (std::size_t offset = 0; offset + sizeof(double) <= windowBytes; ++offset) {
        double raw;
        std::memcpy(&raw, data + offset, sizeof raw);
        CheckRoundWeight(raw);
    }

    for (std::size_t offset = 0; offset + 2 * sizeof(Weight) <= windowBytes; ++offset) {
        Weight left;
        Weight right;
        std::memcpy(&left, data + offset, sizeof left);
        std::memcpy(&right, data + offset + sizeof left, sizeof right);
        CheckArithmetic(left, right);
        CheckIntegerText(left);
    }

    TailReader tail(data, size);
    CheckComposeLoadFile(text, tail);
    TailReader refreshTail(data, size);
    CheckRefresh(text, refreshTail);
}

} // namespace tarvelle::fuzz
