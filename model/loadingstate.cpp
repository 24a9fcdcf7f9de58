#include "loadingstate.h"

namespace tarvelle {

namespace {

Weight kilogramsText(std::string_view text)
{
    return RoundWeight(ReadNumber(text) * KgToLbs);
}

// The weight, or nothing when it does not fit.
std::optional<Weight> fitting(double pounds)
{
    try {
        return RoundWeight(pounds);
    } catch (const OverflowError &) {
        return std::nullopt;
    }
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
    // Each entry's own weight first, so that an entry is named only when it is
    // the one to mend.
    const std::optional<Weight> fuel = fitting(ReadNumber(inputs.fuelText));
    const std::optional<Weight> cargo = fitting(ReadNumber(inputs.cargoText) * KgToLbs);
    const bool crewFits = fitting(ReadNumber(inputs.crewText) * KgToLbs).has_value();
    result.fuelOutOfRange = !fuel;
    if (inputs.includeFuel && !fuel)
        result.fault = WeightFault::Fuel;
    else if (!cargo)
        result.fault = WeightFault::Cargo;
    else if (!crewFits)
        result.fault = WeightFault::Crew;
    if (result.fault != WeightFault::None) {
        result.caption = std::string(OutOfRangeCaption);
        return result;
    }

    // Every entry fits on its own; a step that fails now takes the sum past
    // one end of the range, the end its term points to.
    auto direction = [](double term) {
        return term > 0 ? WeightFault::TotalAboveRange : WeightFault::TotalBelowRange;
    };
    try {
        // Both crew members and the empty weight are summed as doubles and rounded once.
        const double crewAndEmpty = ReadNumber(inputs.crewText) * 2 * KgToLbs + state.EmptyWeight;
        result.fault = direction(crewAndEmpty);
        Weight current = RoundWeight(crewAndEmpty);
        result.fault = direction(state.PassengerWeight);
        current = CheckedAdd(current, state.PassengerWeight);
        result.fault = direction(*cargo);
        current = CheckedAdd(current, *cargo);
        if (inputs.includeFuel) {
            result.fault = direction(*fuel);
            current = CheckedAdd(current, *fuel);
        }
        if (fuel)
            state.FuelWeight = *fuel;
        state.CargoWeight = *cargo;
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
    // The message tells one passenger too heavy from too many of them.
    Weight count = 0;
    Weight average = 0;
    Weight total = 0;
    try {
        count = wasEmpty ? CheckedAdd(state.PassengerCount, 1)
                         : CheckedSubtract(state.PassengerCount, 1);
    } catch (const OverflowError &) {
        throw SeatWeightError("the passengers' total weight is out of range", false);
    }
    try {
        average = kilogramsText(passengerText);
    } catch (const OverflowError &) {
        throw SeatWeightError("one passenger's weight is out of range", true);
    }
    try {
        total = CheckedMultiply(count, average);
    } catch (const OverflowError &) {
        throw SeatWeightError("the passengers' total weight is out of range", false);
    }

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
