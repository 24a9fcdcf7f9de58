#include "loadingstate.h"

namespace tarvelle {

namespace {

Weight kilogramsText(std::string_view text)
{
    return RoundWeight(ReadNumber(text) * KgToLbs);
}

} // namespace

void LoadState(LoadingState &state, std::string_view crewText)
{
    state.EmptyWeight = AircraftEmptyWeight;
    ChangeCrewWeight(state, crewText);
}

std::string EmptyWeightCaption(const LoadingState &state)
{
    return "A/C Empty Weight: " + IntegerText(state.EmptyWeight) + " lbs";
}

RefreshResult RefreshWeight(LoadingState &state, const RefreshInputs &inputs)
{
    RefreshResult result;
    // Each step names the entry it depends on, so a failure says which box to mend.
    try {
        result.fault = WeightFault::Fuel;
        const Weight fuel = RoundWeight(ReadNumber(inputs.fuelText));
        result.fault = WeightFault::Cargo;
        const Weight cargo = kilogramsText(inputs.cargoText);
        // Both crew members and the empty weight are summed as doubles and rounded once.
        result.fault = WeightFault::Crew;
        Weight current = RoundWeight(ReadNumber(inputs.crewText) * 2 * KgToLbs + state.EmptyWeight);
        result.fault = WeightFault::Passengers;
        current = CheckedAdd(current, state.PassengerWeight);
        result.fault = WeightFault::Cargo;
        current = CheckedAdd(current, cargo);
        if (inputs.includeFuel) {
            result.fault = WeightFault::Fuel;
            current = CheckedAdd(current, fuel);
        }
        state.FuelWeight = fuel;
        state.CargoWeight = cargo;
        state.CurrentWeight = current;
        result.weight = current;
        result.fault = WeightFault::None;
        result.caption = std::string(CurrentWeightPrefix) + IntegerText(current) + " lbs";
    } catch (const OverflowError &) {
        result.caption = std::string(OutOfRangeCaption);
    }
    return result;
}

bool ChangeCrewWeight(LoadingState &state, std::string_view crewText)
{
    try {
        state.CrewWeight = kilogramsText(crewText);
        state.CrewWeightOutOfRange = false;
    } catch (const OverflowError &) {
        state.CrewWeightOutOfRange = true;
    }
    return !state.CrewWeightOutOfRange;
}

SeatColor ToggleSeat(LoadingState &state, SeatColor color, std::string_view passengerText)
{
    const bool wasEmpty = color == EmptySeatColor;
    const Weight count
        = wasEmpty ? CheckedAdd(state.PassengerCount, 1) : CheckedSubtract(state.PassengerCount, 1);
    const Weight average = kilogramsText(passengerText);
    const Weight total = CheckedMultiply(count, average);

    state.PassengerCount = count;
    state.AvgPassengerWeight = average;
    state.PassengerWeight = total;
    return wasEmpty ? OccupiedSeatColor : EmptySeatColor;
}

SeatColor Reset(LoadingState &state)
{
    state.PassengerCount = 0;
    state.PassengerWeight = 0;
    state.CurrentWeight = state.EmptyWeight;
    return EmptySeatColor;
}

} // namespace tarvelle
