// The stations that Save writes, in the order it writes them, and the
// composition of the station-load file from the loading state.
#pragma once

#include "../model/loadingstate.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tarvelle {

enum class StationWeight {
    Passenger, // AvgPassengerWeight
    Crew, // CrewWeight
    Cargo, // CargoWeight, formed during the Save
};

struct Station
{
    std::string_view label; // the station's name as the file ends its line
    std::string_view seatButton; // the button that decides the line; empty: always written
    StationWeight weight;
    std::string_view fixedText; // follows the weight on the line, exactly as written
};

inline constexpr std::size_t SeatCount = 20;

inline constexpr std::array<Station, 23> StationList {{
    {"Seat 1A", "clk1a", StationWeight::Passenger, ".000, 20.250, 2.250, 1.750 // Seat 1A"},
    {"Seat 1B", "clk1b", StationWeight::Passenger, ".000, 20.250, -2.250, 1.750 // Seat 1B"},
    {"Seat 2A", "clk2a", StationWeight::Passenger, ".000, 15.750, 2.250, 1.750 // Seat 2A"},
    {"Seat 2B", "clk2b", StationWeight::Passenger, ".000, 15.750, -2.250, 1.750 // Seat 2B"},
    {"Seat 3A", "clk3a", StationWeight::Passenger, ".000, 11.250, 2.250, 1.750 // Seat 3A"},
    {"Seat 3B", "clk3B", StationWeight::Passenger, ".000, 11.250, -2.250, 1.750 // Seat 3B"},
    {"Seat 4A", "clk4a", StationWeight::Passenger, ".000, 6.750, 2.250, 1.750 // Seat 4A"},
    {"Seat 4B", "clk4b", StationWeight::Passenger, ".000, 6.750, -2.250, 1.750 // Seat 4B"},
    {"Seat 5A", "clk5a", StationWeight::Passenger, ".000, 2.250, 2.250, 1.750 // Seat 5A"},
    {"Seat 5B", "clk5b", StationWeight::Passenger, ".000, 2.250, -2.250, 1.750 // Seat 5B"},
    {"Seat 6A", "clk6A", StationWeight::Passenger, ".000, -2.250, 2.250, 1.750 // Seat 6A"},
    {"Seat 6B", "clk6B", StationWeight::Passenger, ".000, -2.250, -2.250, 1.750 // Seat 6B"},
    {"Seat 7A", "clk7a", StationWeight::Passenger, ".000, -6.750, 2.250, 1.750 // Seat 7A"},
    {"Seat 7B", "clk7b", StationWeight::Passenger, ".000, -6.750, -2.250, 1.750 // Seat 7B"},
    {"Seat 8A", "clk8a", StationWeight::Passenger, ".000, -11.250, 2.250, 1.750 // Seat 8A"},
    {"Seat 8B", "clk8b", StationWeight::Passenger, ".000, -11.250, -2.250, 1.750 // Seat 8B"},
    {"Seat 9A", "clk9a", StationWeight::Passenger, ".000, -15.750, 2.250, 1.750 // Seat 9A"},
    {"Seat 9B", "clk9b", StationWeight::Passenger, ".000, -15.750, 0.000, 1.750 // Seat 9B"},
    {"Seat 9C", "clk9c", StationWeight::Passenger, ".000, -15.750, -2.250, 1.750 // Seat 9C"},
    {"Flight Attendant", "clkFA", StationWeight::Crew,
     ".000, 24.500, -2.250, 1.750 // Flight Attendant"},
    {"Captain", "", StationWeight::Crew, ".000, 27.000, -2.250, 1.750 // Captain"},
    {"First Officer", "", StationWeight::Crew, ".000, 27.000, 2.250, 1.750 // First Officer"},
    {"Aft Cargo Bay", "", StationWeight::Cargo, ".000, -32.500, -2.250, 1.750 // Aft Cargo Bay"},
}};

// The seat buttons' colours, read once each in StationList order.
using SeatColors = std::span<const SeatColor, SeatCount>;

struct LoadFileContent
{
    std::string bytes; // ASCII, CR LF after every line
    Weight stationIndex; // lines written
    Weight cargoWeight;
};

// The whole file, every line composed before anything is written. Raises
// OverflowError, naming the weight, when the cargo box's weight is out of range
// or the crew box holds a weight out of range.
LoadFileContent ComposeLoadFile(const LoadingState &state, SeatColors colors,
                                std::string_view cargoText);

} // namespace tarvelle
