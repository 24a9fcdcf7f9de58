#include "loadermodel.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tarvelle::testmodel {

namespace {

// The seats in the order Save writes their lines, where each station sits
// (x, y, z) and its label; then the three stations always written.
struct Station
{
    const char *arm;
    const char *label;
};

constexpr Station SeatStations[SeatCount] = {
    {"20.250, 2.250, 1.750", "Seat 1A"},   {"20.250, -2.250, 1.750", "Seat 1B"},
    {"15.750, 2.250, 1.750", "Seat 2A"},   {"15.750, -2.250, 1.750", "Seat 2B"},
    {"11.250, 2.250, 1.750", "Seat 3A"},   {"11.250, -2.250, 1.750", "Seat 3B"},
    {"6.750, 2.250, 1.750", "Seat 4A"},    {"6.750, -2.250, 1.750", "Seat 4B"},
    {"2.250, 2.250, 1.750", "Seat 5A"},    {"2.250, -2.250, 1.750", "Seat 5B"},
    {"-2.250, 2.250, 1.750", "Seat 6A"},   {"-2.250, -2.250, 1.750", "Seat 6B"},
    {"-6.750, 2.250, 1.750", "Seat 7A"},   {"-6.750, -2.250, 1.750", "Seat 7B"},
    {"-11.250, 2.250, 1.750", "Seat 8A"},  {"-11.250, -2.250, 1.750", "Seat 8B"},
    {"-15.750, 2.250, 1.750", "Seat 9A"},  {"-15.750, 0.000, 1.750", "Seat 9B"},
    {"-15.750, -2.250, 1.750", "Seat 9C"}, {"24.500, -2.250, 1.750", "Flight Attendant"},
};
constexpr Station Captain {"27.000, -2.250, 1.750", "Captain"};
constexpr Station FirstOfficer {"27.000, 2.250, 1.750", "First Officer"};
constexpr Station CargoBay {"-32.500, -2.250, 1.750", "Aft Cargo Bay"};

// The end of the range beyond which a sum that does not fit lies.
Fault passed(std::int64_t sum)
{
    return sum > 0 ? Fault::TotalAbove : Fault::TotalBelow;
}

// Digits with at most one period, read in the C locale whatever the user's:
// +HUGE_VAL (an infinity) for a number too large for a double, and the
// nearest double, maybe 0, for one too small.
double cLocaleNumber(const std::string &number)
{
#ifdef _WIN32 // the C run-time's own spelling of the same call
    static const _locale_t cLocale = _create_locale(LC_ALL, "C");
    return _strtod_l(number.c_str(), nullptr, cLocale);
#else
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(number.c_str(), nullptr, cLocale);
#endif
}

} // namespace

double readNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::string number;
    bool anyDigit = false;
    bool period = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9')
            anyDigit = true;
        else if (c != '.' || period)
            break;
        else
            period = true;
        number += c;
    }
    if (!anyDigit)
        return 0.0;
    const double magnitude = cLocaleNumber(number);
    return negative ? -magnitude : magnitude;
}

std::optional<int> roundPounds(double value)
{
    const double nearest = std::nearbyint(value); // halves to even
    // Written so that NaN does not fit either.
    if (!(nearest >= SmallestWeight && nearest <= LargestWeight))
        return std::nullopt;
    return int(nearest);
}

std::optional<int> inRange(std::int64_t value)
{
    if (value < SmallestWeight || value > LargestWeight)
        return std::nullopt;
    return int(value);
}

std::optional<int> kilogramsToPounds(std::string_view text)
{
    return roundPounds(readNumber(text) * PoundsPerKilogram);
}

LoaderModel::LoaderModel()
{
    crewBoxChanged();
}

void LoaderModel::boxChanged(Box box, std::string text)
{
    m_boxes[box] = std::move(text);
    if (box == CrewBox)
        crewBoxChanged();
}

bool LoaderModel::crewBoxChanged()
{
    const auto pounds = kilogramsToPounds(text(CrewBox));
    crewOutOfRange = !pounds;
    if (pounds)
        crewWeight = *pounds;
    return pounds.has_value();
}

// An entry is at fault only when its own pounds (the fuel while counted, the
// cargo, one crew member) do not fit; otherwise the weight shows when the
// exact sum fits, and the side the sum lies on is named when it does not:
// both crew members and the empty aircraft as one rounded double, the
// passengers, the cargo and the fuel, in any order.
Weight LoaderModel::refresh()
{
    const auto fuel = roundPounds(readNumber(text(FuelBox)));
    const auto cargo = kilogramsToPounds(text(CargoBox));
    const auto oneCrewMember = kilogramsToPounds(text(CrewBox));
    Weight weight;
    weight.fuelOutOfRange = !fuel;
    if (includeFuel && !fuel)
        weight.fault = Fault::Fuel;
    else if (!cargo)
        weight.fault = Fault::Cargo;
    else if (!oneCrewMember)
        weight.fault = Fault::Crew;
    if (weight.fault != Fault::None)
        return weight;

    const double crewAndEmpty = readNumber(text(CrewBox)) * 2 * PoundsPerKilogram + emptyWeight;
    std::int64_t sum = std::llrint(crewAndEmpty); // halves to even
    for (const int term : {passengerWeight, *cargo, includeFuel ? *fuel : 0})
        sum += term;
    weight.pounds = inRange(sum);
    if (!weight.pounds) {
        weight.fault = passed(sum);
        return weight;
    }
    currentWeight = *weight.pounds;
    cargoWeight = *cargo;
    if (fuel)
        fuelWeight = *fuel;
    return weight;
}

// One passenger's weight from the passenger box, for every occupied seat,
// the flight attendant's too.
Click LoaderModel::clickSeat(std::size_t seat)
{
    const int count = passengerCount + (occupied[seat] ? -1 : 1);
    const auto average = kilogramsToPounds(text(PassengerBox));
    if (!average)
        return Click::OnePassengerOutOfRange;
    const auto total = inRange(std::int64_t {count} * *average);
    if (!total)
        return Click::TotalOutOfRange;
    occupied[seat] = !occupied[seat];
    passengerCount = count;
    averagePassenger = *average;
    passengerWeight = *total;
    return Click::Taken;
}

void LoaderModel::reset()
{
    occupied.fill(false);
    passengerCount = 0;
    passengerWeight = 0;
    currentWeight = emptyWeight;
}

// A line per occupied seat, the flight attendant with the crew weight, then
// the captain, the first officer and the cargo bay, numbered from 0, each
// ending in CR LF. Refused while the crew box is out of range or when the
// cargo box's pounds do not fit.
std::optional<LoadFile> LoaderModel::composeLoadFile() const
{
    const auto cargo = kilogramsToPounds(text(CargoBox));
    if (crewOutOfRange || !cargo)
        return std::nullopt;
    LoadFile file;
    file.cargo = *cargo;
    const auto line = [&file](int pounds, const Station &station) {
        file.bytes += "station_load." + std::to_string(file.lines++) + "=" + std::to_string(pounds)
            + ".000, " + station.arm + " // " + station.label + "\r\n";
    };
    for (std::size_t seat = 0; seat < SeatCount; ++seat)
        if (occupied[seat])
            line(seat == AttendantSeat ? crewWeight : averagePassenger, SeatStations[seat]);
    line(crewWeight, Captain);
    line(crewWeight, FirstOfficer);
    line(*cargo, CargoBay);
    return file;
}

void LoaderModel::saved(const LoadFile &file)
{
    stationIndex = file.lines;
    cargoWeight = file.cargo;
}

} // namespace tarvelle::testmodel
