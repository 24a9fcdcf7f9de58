// Save: writes new_loads.txt so that it is either the new loading, whole, or
// the earlier file, untouched.
#pragma once

#include "stationlist.h"

#include <string>

namespace tarvelle {

inline constexpr std::string_view LoadFileName = "new_loads.txt";

struct SaveResult
{
    bool saved = false;
    std::string message; // when not saved: names the file and the reason
};

// Composes the file, then writes it to a temporary file in `directory` and
// renames it over new_loads.txt. On success StationIndex and CargoWeight take
// the Save's values; on failure nothing of the state changes, no temporary
// file is left and the earlier file keeps its bytes.
SaveResult WriteLoadFile(LoadingState &state, SeatColors colors, std::string_view cargoText,
                         const std::string &directory);

} // namespace tarvelle
