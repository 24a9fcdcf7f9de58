#include "loadingstate.h"

#include <cmath>

namespace tarvelle {

namespace {

std::optional<Weight> kilogramsText(std::string_view text)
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
    const auto refused = [&result](WeightFault fault) {
        result.fault = fault;
        result.caption = std::string(OutOfRangeCaption);
        return result;
    };

    // Each entry's own weight first, so that an entry is named only when it is
    // the one to mend.
    const double crewKilograms = ReadNumber(inputs.crewText);
    const std::optional<Weight> fuel = RoundWeight(ReadNumber(inputs.fuelText));
    const std::optional<Weight> cargo = kilogramsText(inputs.cargoText);
    const std::optional<Weight> oneCrewMember = RoundWeight(crewKilograms * KgToLbs);
    result.fuelOutOfRange = !fuel;
    if (inputs.includeFuel && !fuel)
        return refused(WeightFault::Fuel);
    if (!cargo)
        return refused(WeightFault::Cargo);
    if (!oneCrewMember)
        return refused(WeightFault::Crew);

    // Only the sum has to fit, not each partial sum: a negative cargo brings
    // back passengers that took the sum past 32767 lbs on their own. Both crew
    // members and the empty weight are summed as doubles and rounded once
    // (halves to even, as RoundWeight does); every term is then a whole number
    // far below 2^53, so the double sum is exact and RoundWeight only checks
    // its range.
    const double crewAndEmpty = std::nearbyint(crewKilograms * 2 * KgToLbs + state.EmptyWeight);
    const double sum
        = crewAndEmpty + state.PassengerWeight + *cargo + (inputs.includeFuel ? *fuel : 0);
    const std::optional<Weight> current = RoundWeight(sum);
    if (!current)
        return refused(sum > 0 ? WeightFault::TotalAboveRange : WeightFault::TotalBelowRange);

    if (fuel)
        state.FuelWeight = *fuel;
    state.CargoWeight = *cargo;
    state.CurrentWeight = *current;
    result.weight = current;
    result.caption = std::string(CurrentWeightPrefix) + IntegerText(*current) + " lbs";
    return result;
}

bool ChangeCrewWeight(LoadingState &state, std::string_view crewText)
{
    const std::optional<Weight> crew = kilogramsText(crewText);
    state.CrewWeightOutOfRange = !crew;
    if (crew)
        state.CrewWeight = *crew;
    return crew.has_value();
}

SeatToggle ToggleSeat(LoadingState &state, SeatColor color, std::string_view passengerText)
{
    const bool wasEmpty = color == EmptySeatColor;
    // The message tells one passenger too heavy from too many of them.
    const std::optional<Weight> count
        = wasEmpty ? CheckedAdd(state.PassengerCount, 1) : CheckedSubtract(state.PassengerCount, 1);
    if (!count)
        return {color, SeatRefusal::Total};
    const std::optional<Weight> average = kilogramsText(passengerText);
    if (!average)
        return {color, SeatRefusal::OnePassenger};
    const std::optional<Weight> total = CheckedMultiply(*count, *average);
    if (!total)
        return {color, SeatRefusal::Total};

    state.PassengerCount = *count;
    state.AvgPassengerWeight = *average;
    state.PassengerWeight = *total;
    return {wasEmpty ? OccupiedSeatColor : EmptySeatColor};
}

SeatColor Reset(LoadingState &state)
{
    state.PassengerCount = 0;
    state.PassengerWeight = 0;
    state.CurrentWeight = state.EmptyWeight;
    return EmptySeatColor;
}

} // namespace tarvelle
