/*
 * Builds the load file's text in one pass over StationList, after rejecting a crew or cargo weight
 * out of range.
 */
#include "stationlist.h"

namespace tarvelle {

LoadFileContent ComposeLoadFile(const LoadingState &state, SeatColors colors,
                                std::string_view cargoText)
{
    if (state.CrewWeightOutOfRange)
        throw OverflowError("the crew weight is out of range");
    const std::optional<Weight> cargo = RoundWeight(ReadNumber(cargoText) * KgToLbs);
    if (!cargo)
        throw OverflowError("the cargo weight is out of range");

    LoadFileContent content {{}, 0, *cargo};
    content.bytes.reserve(StationList.size() * 64);
    for (std::size_t entry = 0; entry < StationList.size(); ++entry) {
        const Station &station = StationList[entry];
        // Only the first 20 entries have a colour, so the index test must come first: entries 20
        // to 22 would read past the span.
        if (entry < SeatCount && !IsOccupied(colors[entry]))
            continue;
        Weight weight = *cargo;
        if (station.weight == StationWeight::Passenger)
            weight = state.AvgPassengerWeight;
        else if (station.weight == StationWeight::Crew)
            weight = state.CrewWeight;
        content.bytes += "station_load.";
        // Numbers count lines written, not entries, so empty seats leave no gap: with only 1B
        // occupied, it gets 0 and the Captain 1.
        content.bytes += IntegerText(content.stationIndex);
        content.bytes += '=';
        content.bytes += IntegerText(weight);
        // The fixed text starts with .000, so a weight of 185 reads 185.000.
        content.bytes += station.fixedText;
        content.bytes += "\r\n";
        content.stationIndex = CheckedAdd(content.stationIndex, 1).value(); // 23 at most
    }
    return content;
}

} // namespace tarvelle
