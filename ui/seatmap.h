// The seat buttons of the loader window, one entry each and in StationList
// order: Form1 builds the buttons, the focus order and the colours Save reads
// from this table alone, and the compiler checks it against the station list.
#pragma once

#include "output/stationlist.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace tarvelle {

struct SeatPlace
{
    std::string_view name; // the button's objectName
    std::string_view caption;
    int left; // in twips, as the whole layout is
    int top;
};

// Row n stands at 1680 + 600 (n - 1); A seats along the upper wall, B seats
// along the lower one, 9B in the aisle; the flight attendant in the crew area.
inline constexpr std::array<SeatPlace, SeatCount> SeatMap {{
    {"clk1a", "1A", 1680, 1800}, {"clk1b", "1B", 1680, 2760}, {"clk2a", "2A", 2280, 1800},
    {"clk2b", "2B", 2280, 2760}, {"clk3a", "3A", 2880, 1800}, {"clk3B", "3B", 2880, 2760},
    {"clk4a", "4A", 3480, 1800}, {"clk4b", "4B", 3480, 2760}, {"clk5a", "5A", 4080, 1800},
    {"clk5b", "5B", 4080, 2760}, {"clk6A", "6A", 4680, 1800}, {"clk6B", "6B", 4680, 2760},
    {"clk7a", "7A", 5280, 1800}, {"clk7b", "7B", 5280, 2760}, {"clk8a", "8A", 5880, 1800},
    {"clk8b", "8B", 5880, 2760}, {"clk9a", "9A", 6480, 1800}, {"clk9b", "9B", 6480, 2280},
    {"clk9c", "9C", 6480, 2760}, {"clkFA", "FA", 840, 2760},
}};

// The one seat of the crew; it follows the crew box in the focus order.
inline constexpr std::size_t FlightAttendantSeat = SeatCount - 1;

namespace seatmap_checks {

// Entry n decides StationList's line n, so Save reads the buttons in table order.
constexpr bool namesFollowTheStationList()
{
    for (std::size_t seat = 0; seat < SeatCount; ++seat) {
        if (SeatMap[seat].name != StationList[seat].seatButton)
            return false;
    }
    return StationList[SeatCount].seatButton.empty();
}

constexpr bool namesAreUnique()
{
    for (std::size_t seat = 0; seat < SeatCount; ++seat) {
        for (std::size_t other = seat + 1; other < SeatCount; ++other) {
            if (SeatMap[seat].name == SeatMap[other].name)
                return false;
        }
    }
    return true;
}

// A passenger seat's caption is its station's label without "Seat ".
constexpr bool captionsNameTheirStations()
{
    for (std::size_t seat = 0; seat < SeatCount; ++seat) {
        const Station &station = StationList[seat];
        const bool crew = seat == FlightAttendantSeat;
        if (crew != (station.weight == StationWeight::Crew))
            return false;
        if (!crew
            && station.label.substr(std::string_view("Seat ").size()) != SeatMap[seat].caption)
            return false;
    }
    return true;
}

} // namespace seatmap_checks

static_assert(seatmap_checks::namesFollowTheStationList(),
              "SeatMap must name StationList's seat buttons in StationList's order");
static_assert(seatmap_checks::namesAreUnique(), "two seats in SeatMap share a name");
static_assert(seatmap_checks::captionsNameTheirStations(),
              "a seat's caption does not name its station, or the crew seat is not the last");

} // namespace tarvelle
