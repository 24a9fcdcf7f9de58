#include "model/loadingstate.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace tarvelle;

namespace {

// The loading state as the window holds it right after it loads, with the
// seat colours beside it as the buttons would show them.
class LoadingFixture : public testing::Test
{
protected:
    void SetUp() override { LoadState(state, StartCrewText); }

    void click(std::size_t seat, std::string_view passengerText = "84")
    {
        seats[seat] = ToggleSeat(state, seats[seat], passengerText).color;
    }

    // The window as it loads, then the first `count` seats clicked.
    void occupyFresh(int count, std::string_view passengerText)
    {
        state = {};
        LoadState(state, StartCrewText);
        seats.fill(EmptySeatColor);
        for (std::size_t seat = 0; seat < std::size_t(count); ++seat)
            click(seat, passengerText);
        ASSERT_EQ(occupied(), count) << passengerText;
    }

    RefreshResult refresh(std::string_view crew = StartCrewText, std::string_view cargo = "",
                          std::string_view fuel = StartFuelText, bool includeFuel = false)
    {
        return RefreshWeight(state, {crew, cargo, fuel, includeFuel});
    }

    using Refusal = SeatRefusal;

    // Whether a click with this passenger box is refused, and why; the seat
    // takes the colour the toggle gives either way.
    Refusal refusal(std::size_t seat, std::string_view passengerText)
    {
        const SeatToggle toggle = ToggleSeat(state, seats[seat], passengerText);
        seats[seat] = toggle.color;
        return toggle.refusal;
    }

    int occupied() const
    {
        int count = 0;
        for (SeatColor color : seats)
            count += IsOccupied(color);
        return count;
    }

    LoadingState state;
    std::array<SeatColor, 20> seats = [] {
        std::array<SeatColor, 20> all;
        all.fill(EmptySeatColor);
        return all;
    }();
};

TEST_F(LoadingFixture, LoadSetsEmptyWeightAndCrewFromTheStartText)
{
    EXPECT_EQ(state.EmptyWeight, 10593);
    EXPECT_EQ(state.CrewWeight, 179);
    EXPECT_EQ(EmptyWeightCaption(state), "A/C Empty Weight: 10593 lbs");
}

TEST_F(LoadingFixture, RefreshOfTheBoxes)
{
    const struct
    {
        const char *crew, *cargo, *fuel;
        bool includeFuel;
        int expected;
        int seats = 0; // occupied at the passenger box's text
        const char *passenger = "84";
    } cases[] = {
        {"81", "", "5518", false, 10950},
        {"81", "", "5518", true, 16468},
        {"", "", "5518", false, 10593},
        {"81", "", "5518.5", true, 16468},
        {"81", "", "9999", false, 10950},
        {"81", "-100", "5518", false, 10730},
        {"81", "500", "5518", false, 12052},
        {"81 kg", "abc", "1,5", true, 10951},
        // Only the sum has to fit: 20 passengers of 503 kg (22180 lbs) take
        // 10950 past 32767, and -5000 kg of cargo (-11023 lbs) brings it back.
        {"81", "-5000", "5518", false, 22107, 20, "503"},
        {"81", "-5000", "5518", true, 27625, 20, "503"},
        {"81", "-5000", "10660", true, 32767, 20, "503"},
        // The same below: the cargo passes -32768, the fuel brings it back.
        {"81", "-10000", "5518", true, -27758, 20, "-503"},
        {"81", "-10000", "508", true, -32768, 20, "-503"},
        // Two crew of 8000 kg and the empty weight make 45867 lbs on their own.
        {"8000", "-6000", "5518", false, 32639},
        {"-14000", "14863", "5518", false, 14398, 1, "14863"},
    };
    for (const auto &c : cases) {
        occupyFresh(c.seats, c.passenger);
        const RefreshResult result = refresh(c.crew, c.cargo, c.fuel, c.includeFuel);
        ASSERT_TRUE(result.weight) << c.crew << '|' << c.cargo << '|' << c.fuel << '|' << c.seats;
        EXPECT_EQ(*result.weight, c.expected) << c.crew << '|' << c.cargo << '|' << c.fuel;
        EXPECT_EQ(state.CurrentWeight, c.expected);
        EXPECT_EQ(result.caption, "Current A/C Weight: " + std::to_string(c.expected) + " lbs");
    }
}

TEST_F(LoadingFixture, RefreshRoundsBothCrewMembersOnceWithTheEmptyWeight)
{
    // Two crew of 81 kg count 357 lbs together, not 2 x 179.
    EXPECT_EQ(*refresh().weight - state.EmptyWeight, 357);
    EXPECT_EQ(state.CrewWeight, 179);
}

TEST_F(LoadingFixture, SeatTogglesFollowThePassengerBox)
{
    click(0);
    click(1);
    click(2);
    EXPECT_EQ(state.PassengerCount, 3);
    EXPECT_EQ(state.AvgPassengerWeight, 185);
    EXPECT_EQ(state.PassengerWeight, 555);
    EXPECT_EQ(*refresh().weight, 11505);

    click(0);
    EXPECT_EQ(seats[0], EmptySeatColor);
    EXPECT_EQ(state.PassengerCount, 2);
    EXPECT_EQ(state.PassengerWeight, 370);

    // A new box value applies to every occupied seat at the next toggle.
    click(3, "90");
    EXPECT_EQ(state.PassengerCount, 3);
    EXPECT_EQ(state.AvgPassengerWeight, 198);
    EXPECT_EQ(state.PassengerWeight, 594);

    click(1, "90");
    click(2, "90");
    click(3, "90");
    EXPECT_EQ(occupied(), 0);
    EXPECT_EQ(state.PassengerCount, 0);
    EXPECT_EQ(state.PassengerWeight, 0);
    EXPECT_EQ(state.AvgPassengerWeight, 198);
}

TEST_F(LoadingFixture, PassengerBoxIsReadOnlyAtToggles)
{
    click(0);
    click(1);
    click(2);
    click(3, "90");
    EXPECT_EQ(state.PassengerCount, 4);
    EXPECT_EQ(state.AvgPassengerWeight, 198);
    EXPECT_EQ(state.PassengerWeight, 792);
}

TEST_F(LoadingFixture, PassengerBoxValues)
{
    const struct
    {
        const char *text;
        int average;
    } cases[] = {{"", 0}, {"abc", 0}, {"-84", -185}, {"84.5", 186}};
    for (const auto &c : cases) {
        state = {};
        LoadState(state, StartCrewText);
        seats.fill(EmptySeatColor);
        click(0, c.text);
        click(1, c.text);
        click(2, c.text);
        EXPECT_EQ(occupied(), 3) << c.text;
        EXPECT_EQ(state.AvgPassengerWeight, c.average) << c.text;
        EXPECT_EQ(state.PassengerWeight, 3 * c.average) << c.text;
    }
}

TEST_F(LoadingFixture, FlightAttendantCountsAsAPassenger)
{
    click(19);
    EXPECT_EQ(state.PassengerCount, 1);
    EXPECT_EQ(state.PassengerWeight, 185);
}

TEST_F(LoadingFixture, AllTwentySeatsWithCargo)
{
    for (std::size_t seat = 0; seat < seats.size(); ++seat)
        click(seat);
    EXPECT_EQ(state.PassengerWeight, 3700);
    EXPECT_EQ(*refresh("81", "500").weight, 15752);
    EXPECT_EQ(*refresh("81", "500", "5518", true).weight, 21270);
}

TEST_F(LoadingFixture, ToggleOutOfRangeChangesNothing)
{
    click(0);
    click(1);
    const LoadingState before = state;
    const auto seatsBefore = seats;
    // 14864 kg fails the conversion; the seat keeps its colour, the count its value.
    EXPECT_EQ(refusal(2, "14864"), Refusal::OnePassenger);
    EXPECT_EQ(refusal(0, "14864"), Refusal::OnePassenger);
    // 7500 kg is 16535 lbs: one passenger fits, three do not.
    EXPECT_EQ(refusal(2, "7500"), Refusal::Total);
    EXPECT_EQ(seats, seatsBefore);
    EXPECT_EQ(state.PassengerCount, before.PassengerCount);
    EXPECT_EQ(state.AvgPassengerWeight, before.AvgPassengerWeight);
    EXPECT_EQ(state.PassengerWeight, before.PassengerWeight);
}

TEST_F(LoadingFixture, HeavyPassengersOverflowTheTotalBeforeTheProduct)
{
    for (std::size_t seat = 0; seat < 12; ++seat)
        click(seat, "800");
    EXPECT_EQ(state.AvgPassengerWeight, 1764);
    EXPECT_EQ(*refresh().weight, 32118);

    click(12, "800");
    const LoadingState before = state;
    const RefreshResult result = refresh();
    EXPECT_FALSE(result.weight);
    EXPECT_EQ(result.fault, WeightFault::TotalAboveRange);
    EXPECT_EQ(result.caption, "Current A/C Weight: out of range");
    EXPECT_EQ(state.CurrentWeight, before.CurrentWeight);
    EXPECT_EQ(state.FuelWeight, before.FuelWeight);
    EXPECT_EQ(state.CargoWeight, before.CargoWeight);

    for (std::size_t seat = 13; seat < 18; ++seat)
        click(seat, "800");
    EXPECT_EQ(state.PassengerWeight, 18 * 1764);
    // The nineteenth seat's product leaves the range: the toggle is refused whole.
    EXPECT_EQ(refusal(18, "800"), Refusal::Total);
    EXPECT_EQ(seats[18], EmptySeatColor);
    EXPECT_EQ(state.PassengerCount, 18);

    // Emptying seats brings the weight back at the next refresh.
    for (std::size_t seat = 0; seat < 6; ++seat)
        click(seat, "800");
    EXPECT_EQ(*refresh().weight, 10950 + 12 * 1764);
}

TEST_F(LoadingFixture, RefreshNamesAnEntryOnlyWhenItsOwnWeightDoesNotFit)
{
    constexpr auto Above = WeightFault::TotalAboveRange;
    constexpr auto Below = WeightFault::TotalBelowRange;
    const struct
    {
        const char *crew, *cargo, *fuel;
        bool includeFuel;
        WeightFault fault;
        bool fuelOutOfRange;
        int seats = 0; // occupied at the passenger box's text
        const char *passenger = "84";
    } cases[] = {
        // A fuel text out of range is not counted while the fuel is off, only warned of.
        {"81", "", "32768", false, WeightFault::None, true},
        {"81", "", "-32769", false, WeightFault::None, true},
        {"81", "", "32768", true, WeightFault::Fuel, true},
        {"81", "", "30000", true, Above, false},
        {"81", "14864", "5518", false, WeightFault::Cargo, false},
        {"81", "-14864", "5518", false, WeightFault::Cargo, false},
        {"81", "14864", "40000", false, WeightFault::Cargo, true},
        {"81", "10000", "5518", false, Above, false},
        {"81", "-13000", "-20000", true, Below, false},
        // 8000 kg is 17637 lbs, which fits for one crew member; two of them do not.
        {"8000", "", "5518", false, Above, false},
        {"-14000", "", "5518", false, Below, false},
        {"15000", "", "5518", false, WeightFault::Crew, false},
        // The exact sum, not the step that passes an end, names the side:
        // 10950 + 22180 and 10950 - 22180 - 22046 are out of range for good,
        // and two crew of -14000 kg (-51136 lbs with the empty weight) are
        // outweighed by what follows.
        {"81", "", "5518", false, Above, false, 20, "503"},
        {"81", "-5000", "10661", true, Above, false, 20, "503"},
        {"81", "-10000", "5518", false, Below, false, 20, "-503"},
        {"81", "-10000", "507", true, Below, false, 20, "-503"},
        {"-14000", "14863", "32767", true, Above, false, 1, "14863"},
        {"15000", "14864", "5518", false, WeightFault::Cargo, false},
        {"99999999999999999999", "", "5518", false, WeightFault::Crew, false},
        {"-1e999", "", "5518", false, WeightFault::None, false},
    };
    for (const auto &c : cases) {
        occupyFresh(c.seats, c.passenger);
        const RefreshResult result = refresh(c.crew, c.cargo, c.fuel, c.includeFuel);
        const std::string row = std::string(c.crew) + '|' + c.cargo + '|' + c.fuel + '|'
            + (c.includeFuel ? "on" : "off") + '|' + std::to_string(c.seats) + 'x' + c.passenger;
        EXPECT_EQ(result.fault, c.fault) << row;
        EXPECT_EQ(result.fuelOutOfRange, c.fuelOutOfRange) << row;
        EXPECT_EQ(result.weight.has_value(), c.fault == WeightFault::None) << row;
        if (c.fault != WeightFault::None) {
            EXPECT_EQ(result.caption, "Current A/C Weight: out of range") << row;
        }
    }
    // Mending the entry shows the weight again.
    EXPECT_EQ(*refresh().weight, 10950);
}

TEST_F(LoadingFixture, AllSeatsFuelAndHeavyCargoPassTheTotalNotTheFuel)
{
    for (std::size_t seat = 0; seat < seats.size(); ++seat)
        click(seat);
    // 10950 + 3700 + 13228 (6000 kg) fits; the start fuel takes it past 32767.
    EXPECT_EQ(*refresh("81", "6000").weight, 27878);
    const RefreshResult result = refresh("81", "6000", StartFuelText, true);
    EXPECT_FALSE(result.weight);
    EXPECT_EQ(result.fault, WeightFault::TotalAboveRange);
    EXPECT_FALSE(result.fuelOutOfRange);
}

TEST_F(LoadingFixture, FuelOutOfRangeWhileOffLeavesTheWeightAndTheLastFuel)
{
    EXPECT_EQ(*refresh().weight, 10950);
    EXPECT_EQ(state.FuelWeight, 5518);
    const RefreshResult off = refresh("81", "500", "40000", false);
    ASSERT_TRUE(off.weight);
    EXPECT_EQ(*off.weight, 12052);
    EXPECT_EQ(off.caption, "Current A/C Weight: 12052 lbs");
    EXPECT_EQ(state.CurrentWeight, 12052);
    EXPECT_EQ(state.CargoWeight, 1102);
    EXPECT_EQ(state.FuelWeight, 5518);

    const LoadingState before = state;
    EXPECT_FALSE(refresh("81", "", "40000", true).weight);
    EXPECT_EQ(state.CurrentWeight, before.CurrentWeight);
    EXPECT_EQ(state.CargoWeight, before.CargoWeight);
    EXPECT_EQ(state.FuelWeight, before.FuelWeight);
}

TEST_F(LoadingFixture, CrewBoxOutOfRangeKeepsTheLastGoodWeight)
{
    EXPECT_TRUE(ChangeCrewWeight(state, "90"));
    EXPECT_EQ(state.CrewWeight, 198);
    EXPECT_FALSE(ChangeCrewWeight(state, "14864"));
    EXPECT_EQ(state.CrewWeight, 198);
    EXPECT_TRUE(state.CrewWeightOutOfRange);
    EXPECT_TRUE(ChangeCrewWeight(state, ""));
    EXPECT_EQ(state.CrewWeight, 0);
    EXPECT_FALSE(state.CrewWeightOutOfRange);
}

TEST_F(LoadingFixture, ResetEmptiesTheSeatMapAndKeepsTheWeights)
{
    click(0);
    click(19);
    ChangeCrewWeight(state, "90");
    const SeatColor color = Reset(state);
    EXPECT_EQ(color, EmptySeatColor);
    EXPECT_EQ(state.PassengerCount, 0);
    EXPECT_EQ(state.PassengerWeight, 0);
    EXPECT_EQ(state.CurrentWeight, state.EmptyWeight);
    EXPECT_EQ(state.AvgPassengerWeight, 185);
    EXPECT_EQ(state.CrewWeight, 198);
    seats.fill(color);
    EXPECT_EQ(*refresh().weight, 10950);
    // Seats toggle from empty again after the reset.
    click(5);
    EXPECT_EQ(state.PassengerCount, 1);
}

} // namespace
