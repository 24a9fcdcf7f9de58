// The loading state of the loader window and the rules that change it: the
// load step, the ten-a-second weight refresh, the crew box, the seat toggle
// and Reset. The window reads its boxes and buttons, calls these, and shows
// what they return; nothing here knows about widgets.
#pragma once

#include "numeric.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelle {

// A seat's occupancy is its button's background colour and nothing else.
struct SeatColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(SeatColor, SeatColor) = default;
};

inline constexpr SeatColor EmptySeatColor {255, 0, 0};
inline constexpr SeatColor OccupiedSeatColor {0, 255, 0};

// A seat is occupied exactly when its colour is OccupiedSeatColor; any other
// colour counts as empty.
constexpr bool IsOccupied(SeatColor color)
{
    return color == OccupiedSeatColor;
}

inline constexpr Weight AircraftEmptyWeight = 10593;

// The start texts of the boxes the rules read.
inline constexpr std::string_view StartPassengerText = "84";
inline constexpr std::string_view StartCrewText = "81";
inline constexpr std::string_view StartCargoText = "";
inline constexpr std::string_view StartFuelText = "5518";

struct LoadingState
{
    Weight EmptyWeight = 0;
    Weight CurrentWeight = 0;
    Weight PassengerCount = 0;
    Weight AvgPassengerWeight = 0;
    Weight PassengerWeight = 0;
    Weight CrewWeight = 0;
    Weight CargoWeight = 0;
    Weight FuelWeight = 0;
    Weight StationIndex = 0;
    // Set while the crew box holds a weight out of range; CrewWeight then keeps
    // its last good value and Save refuses.
    bool CrewWeightOutOfRange = false;

    friend bool operator==(const LoadingState &, const LoadingState &) = default;
};

// Sets the start values when the loader window loads. CrewWeight is taken from
// the crew box's start text so that a Save right after start writes the crew
// the display already counts.
void LoadState(LoadingState &state, std::string_view crewText);

// "A/C Empty Weight: 10593 lbs"
std::string EmptyWeightCaption(const LoadingState &state);

// What the refresh reads from the window.
struct RefreshInputs
{
    std::string_view crewText;
    std::string_view cargoText;
    std::string_view fuelText;
    bool includeFuel = false;
};

// Why the weight cannot be shown. An entry is named only when its own weight
// in pounds does not fit (one crew member, the cargo, the fuel while it is
// counted); when each entry fits and their exact sum does not, the total is at
// fault, on the side the sum lies.
enum class WeightFault {
    None,
    Fuel,
    Cargo,
    Crew,
    TotalAboveRange, // the sum passes 32767 lbs
    TotalBelowRange, // the sum passes -32768 lbs
};

struct RefreshResult
{
    std::optional<Weight> weight; // empty when out of range
    WeightFault fault = WeightFault::None;
    // The fuel text's own weight does not fit, whether Include Fuel counts it or not.
    bool fuelOutOfRange = false;
    std::string caption; // for lblCurrentWeight
};

inline constexpr std::string_view CurrentWeightPrefix = "Current A/C Weight: ";
inline constexpr std::string_view OutOfRangeCaption = "Current A/C Weight: out of range";

// Rebuilds CurrentWeight from the boxes, EmptyWeight and PassengerWeight; the
// fuel counts only while Include Fuel is on. The weight shows whenever the exact
// sum fits, whatever its partial sums do. Out of range it stores nothing and
// returns no weight, with the reason. A fuel text out of range while the fuel is
// off leaves FuelWeight at its last value in range.
RefreshResult RefreshWeight(LoadingState &state, const RefreshInputs &inputs);

// A change of the crew box. Returns false, and keeps the last CrewWeight, when
// the box's weight is out of range.
bool ChangeCrewWeight(LoadingState &state, std::string_view crewText);

// Why a seat click was refused.
enum class SeatRefusal {
    None,
    OnePassenger, // one passenger's weight from the passenger box does not fit
    Total, // one passenger fits and the passengers' total does not
};

struct SeatToggle
{
    SeatColor color; // the colour to set: the other one, or the seat's own when refused
    SeatRefusal refusal = SeatRefusal::None;
};

// A click on a seat button whose colour reads `color`. All or nothing: when
// refused, neither the state nor the seat changes.
SeatToggle ToggleSeat(LoadingState &state, SeatColor color, std::string_view passengerText);

// Empties the seat map; returns the colour every seat button takes. The boxes,
// AvgPassengerWeight and CrewWeight stay.
SeatColor Reset(LoadingState &state);

} // namespace tarvelle
