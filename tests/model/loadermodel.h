// The loader's rules stated a second time, for the tests: what a session of
// seat clicks, box edits, refreshes, Resets and Saves must show and write.
// The random session test compares the window with it, the session fuzzer
// the core, the load file fuzzer single steps. It is written from the rules,
// not from the program, and includes nothing of model/ or output/: a fault
// in either shows as a difference.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelle::testmodel {

// Pounds per kilogram: the tests' one statement of the unit factor.
inline constexpr double PoundsPerKilogram = 2.204623;
inline constexpr int EmptyAircraftPounds = 10593;
inline constexpr int SmallestWeight = -32768;
inline constexpr int LargestWeight = 32767;

// The leading number of a box: blanks (space, tab), one sign, then digits with
// at most one period; anything else ends it. No digit at all reads as 0. The
// digits are converted by the C library in the "C" locale, whatever the
// machine's locale is.
double readNumber(std::string_view text);

// Whole pounds, halves to even, or nothing outside the 16-bit range (NaN and
// the infinities too).
std::optional<int> roundPounds(double value);

// An exact sum or product, or nothing when it leaves the 16-bit range.
std::optional<int> inRange(std::int64_t value);

std::optional<int> kilogramsToPounds(std::string_view text);

enum Box : std::size_t { PassengerBox, CrewBox, CargoBox, FuelBox, BoxCount };

inline constexpr std::size_t SeatCount = 20;
inline constexpr std::size_t AttendantSeat = 19;

// Why the weight is not shown: an entry whose own pounds do not fit, or, each
// entry fitting, an exact sum that lies beyond one end of the range.
enum class Fault { None, Fuel, Cargo, Crew, TotalAbove, TotalBelow };
inline constexpr std::size_t FaultKinds = 6;

struct Weight
{
    std::optional<int> pounds; // none when out of range
    Fault fault = Fault::None;
    bool fuelOutOfRange = false; // reported even while the fuel is not counted
};

// Why a seat click is refused; nothing changes then.
enum class Click { Taken, OnePassengerOutOfRange, TotalOutOfRange };

struct LoadFile
{
    std::string bytes;
    int lines = 0;
    int cargo = 0; // pounds
};

class LoaderModel
{
public:
    // The start texts; the crew weight is taken from the crew box's at load.
    LoaderModel();

    const std::string &text(Box box) const { return m_boxes[box]; }
    // A box's text changed; a change of the crew box stores the crew weight,
    // as every text it holds does, also one it holds only between two keys.
    void boxChanged(Box box, std::string text);
    // The crew box changed without a new text; false when its weight does
    // not fit (the last crew weight in range stays).
    bool crewBoxChanged();

    // One refresh: the fuel counts only while it is included. When the weight
    // shows, the current weight, the cargo and (when it fits) the fuel are stored.
    Weight refresh();
    Click clickSeat(std::size_t seat);
    // Empties the seat map; the weights Save writes stay.
    void reset();
    // The file Save must write, or nothing when it must refuse.
    std::optional<LoadFile> composeLoadFile() const;
    // A Save that wrote `file`.
    void saved(const LoadFile &file);

    bool includeFuel = false;
    std::array<bool, SeatCount> occupied {};
    int passengerCount = 0;
    int averagePassenger = 0; // pounds, from the last seat click that was taken
    int passengerWeight = 0;
    int crewWeight = 0; // pounds, from the last crew box change in range
    bool crewOutOfRange = false;
    int emptyWeight = EmptyAircraftPounds;
    int currentWeight = 0; // the last weight shown
    int cargoWeight = 0; // from the last refresh shown or the last Save
    int fuelWeight = 0; // from the last refresh shown with the fuel in range
    int stationIndex = 0; // lines of the last Save

private:
    std::array<std::string, BoxCount> m_boxes {"84", "81", "", "5518"};
};

} // namespace tarvelle::testmodel
