// Single steps of the rules, each checked against the tests' model of the
// rules (tests/model/loadermodel.h) where a session reaches them only
// rarely: ReadNumber on any text, RoundWeight on any double (NaN, the
// infinities, subnormals), checked arithmetic on any pair of weights,
// IntegerText, the load file for any loading state and any seat colours
// (near misses of occupied count as empty), and the weight refresh for any
// passenger and fuel weight beside texts near the limits.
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

#include "loadermodel.h"
#include "model/loadingstate.h"
#include "model/numeric.h"
#include "modelfault.h"
#include "output/stationlist.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelle::fuzz {

namespace {

// The front of the input that is also read as raw weights and doubles; a
// window at every byte of a long input would cost more than it finds.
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
    return value ? std::to_string(*value) : std::string("out of range");
}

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

// ---- properties ------------------------------------------------------------

void CheckReadNumber(std::string_view text)
{
    const double actual = ReadNumber(text);
    const double expected = testmodel::readNumber(text);
    // == treats +0 and -0 as equal and an infinity as equal to itself; NaN never.
    if (!(actual == expected))
        Violated("ReadNumber agrees with the model",
                 "ReadNumber " + DoubleText(actual) + ", model " + DoubleText(expected));
}

void CheckRoundWeight(double value)
{
    const std::optional<std::int32_t> actual = RoundWeight(value);
    const std::optional<std::int32_t> expected = testmodel::roundPounds(value);
    if (actual != expected)
        Violated("RoundWeight rounds halves to even and refuses what leaves 16 bits",
                 "value " + DoubleText(value) + ": RoundWeight " + WeightText(actual) + ", model "
                     + WeightText(expected));
}

void CheckArithmetic(Weight left, Weight right)
{
    const struct
    {
        const char *name;
        std::optional<Weight> (*operation)(Weight, Weight);
        std::int64_t exact;
    } operations[] = {
        {"CheckedAdd", CheckedAdd, std::int64_t {left} + right},
        {"CheckedSubtract", CheckedSubtract, std::int64_t {left} - right},
        {"CheckedMultiply", CheckedMultiply, std::int64_t {left} * right},
    };
    for (const auto &operation : operations) {
        const std::optional<std::int32_t> actual = operation.operation(left, right);
        const std::optional<std::int32_t> expected = testmodel::inRange(operation.exact);
        if (actual != expected)
            Violated("checked arithmetic gives the exact result or none, never a wrapped one",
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

// The load file of any loading state, seat colours and cargo text: the
// model's file byte for byte, with a seat occupied exactly when its colour is
// (0, 255, 0); refused exactly when the model refuses.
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

    testmodel::LoaderModel model;
    model.boxChanged(testmodel::CargoBox, std::string(cargoText));
    model.averagePassenger = state.AvgPassengerWeight;
    model.crewWeight = state.CrewWeight;
    model.crewOutOfRange = state.CrewWeightOutOfRange;
    for (std::size_t seat = 0; seat < SeatCount; ++seat) {
        const SeatColor color = colors[seat];
        model.occupied[seat] = color.red == 0 && color.green == 255 && color.blue == 0;
    }
    const std::optional<testmodel::LoadFile> expected = model.composeLoadFile();

    std::optional<LoadFileContent> content;
    try {
        content = ComposeLoadFile(state, colors, cargoText);
    } catch (const OverflowError &error) {
        if (expected)
            Violated("ComposeLoadFile refuses only a crew or cargo weight out of range",
                     std::string("refused with '") + error.what() + "', model cargo "
                         + std::to_string(expected->cargo));
        return;
    }
    if (!expected)
        Violated("ComposeLoadFile refuses a crew or cargo weight out of range",
                 std::string("composed although ")
                     + (state.CrewWeightOutOfRange ? "the crew weight is flagged out of range"
                                                   : "the cargo weight is out of range"));
    if (content->bytes != expected->bytes)
        Violated("the load file is the model's, byte for byte",
                 "composed:\n" + content->bytes + "model:\n" + expected->bytes);
    if (content->stationIndex != expected->lines || content->cargoWeight != expected->cargo)
        Violated("ComposeLoadFile reports the lines it wrote and the cargo it wrote",
                 "stationIndex " + std::to_string(content->stationIndex) + ", cargoWeight "
                     + std::to_string(content->cargoWeight) + "; model "
                     + std::to_string(expected->lines) + ", " + std::to_string(expected->cargo));
}

// The weight refresh with the input in one box and texts near the limits in the
// others, for any passenger weight and any fuel weight stored before: what the
// model shows, names and stores.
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
    state.EmptyWeight = Weight {testmodel::EmptyAircraftPounds};
    state.PassengerWeight = tail.Int16();
    state.FuelWeight = tail.Int16();

    testmodel::LoaderModel model;
    model.boxChanged(testmodel::CrewBox, std::string(boxes[0]));
    model.boxChanged(testmodel::CargoBox, std::string(boxes[1]));
    model.boxChanged(testmodel::FuelBox, std::string(boxes[2]));
    model.includeFuel = includeFuel;
    model.passengerWeight = state.PassengerWeight;
    model.currentWeight = state.CurrentWeight;
    model.cargoWeight = state.CargoWeight;
    model.fuelWeight = state.FuelWeight;
    const testmodel::Weight expected = model.refresh();

    const RefreshResult result = RefreshWeight(state, {boxes[0], boxes[1], boxes[2], includeFuel});
    const std::optional<std::int32_t> actual
        = result.weight ? std::optional<std::int32_t>(*result.weight) : std::nullopt;
    const std::string detail = "crew '" + std::string(boxes[0]) + "', cargo '"
        + std::string(boxes[1]) + "', fuel '" + std::string(boxes[2]) + "', fuel "
        + (includeFuel ? "in" : "out") + ", passengers " + std::to_string(model.passengerWeight)
        + ": weight " + WeightText(actual) + ", fault " + std::to_string(int(result.fault))
        + "; model " + WeightText(expected.pounds) + ", fault "
        + std::to_string(int(expected.fault));
    if (actual != expected.pounds || ModelFault(result.fault) != expected.fault
        || result.fuelOutOfRange != expected.fuelOutOfRange)
        Violated("the refresh names an entry only when its own weight does not fit", detail);
    if (state.CurrentWeight != model.currentWeight || state.CargoWeight != model.cargoWeight
        || state.FuelWeight != model.fuelWeight)
        Violated("the refresh stores its weights only when they are shown, the fuel only in range",
                 detail);
}

} // namespace

void CheckProperties(const std::uint8_t *data, std::size_t size)
{
    currentData = data;
    currentSize = size;
    if (std::fesetround(FE_TONEAREST) != 0)
        Violated("model rounding", "cannot set round-to-nearest");

    const std::string_view text(reinterpret_cast<const char *>(data), size);
    CheckReadNumber(text);

    // The doubles the loader rounds: a box's number as pounds, as kilograms, and
    // the crew-and-empty-weight sum of the weight refresh.
    const double number = ReadNumber(text);
    CheckRoundWeight(number);
    CheckRoundWeight(number * testmodel::PoundsPerKilogram);
    CheckRoundWeight(number * 2 * testmodel::PoundsPerKilogram + testmodel::EmptyAircraftPounds);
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
