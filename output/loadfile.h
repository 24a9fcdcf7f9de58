// Save: writes new_loads.txt in the working directory so that it is either the
// new loading, whole and on the disk, or the earlier file, untouched.
#pragma once

#include "stationlist.h"

#include <filesystem>
#include <string>

namespace tarvelle {

inline constexpr std::string_view LoadFileName = "new_loads.txt";

// The temporary file of a Save is named "new_loads.txt.~" and five characters
// of this alphabet ("new_loads.txt.~k3x9q"). The Save holds it until the
// rename; a regular file of exactly such a name that no Save holds is what a
// stopped Save left, and the next Save removes it. So loaders that save in one
// folder at the same time never remove each other's.
inline constexpr std::string_view TemporaryNamePrefix = "new_loads.txt.~";
inline constexpr std::string_view TemporaryNameAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
inline constexpr std::size_t TemporaryNameRandomCharacters = 5;

struct SaveResult
{
    bool saved = false; // new_loads.txt holds the new loading
    std::string message; // for the user when not empty: names the file and the reason
};

// Composes the file, then writes it to a temporary file beside new_loads.txt
// (beside the file it links to, when it is a link to a regular file), syncs
// it, renames it over new_loads.txt and syncs the folder. On success
// StationIndex and CargoWeight take the Save's values. On failure nothing of
// the state changes, no temporary file is left and the earlier file keeps its
// bytes; a name that is anything but a regular file, or a link to one, is left
// as it is. Everything happens in the working directory: `folderName` only
// names it in messages when the system can no longer tell its name.
SaveResult WriteLoadFile(LoadingState &state, SeatColors colors, std::string_view cargoText,
                         const std::filesystem::path &folderName = {});

} // namespace tarvelle
