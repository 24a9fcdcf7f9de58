// Save: writes new_loads.txt in the working directory so that it is either the
// new loading, whole and on the disk, or the earlier file, untouched.
#pragma once

#include "platform.h"
#include "stationlist.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tarvelle {

inline constexpr std::string_view LoadFileName = "new_loads.txt";

// The temporary file of a Save is named "new_loads.txt.~" and five characters
// of this alphabet ("new_loads.txt.~k3x9q"). The Save holds it until the
// rename; a regular file of the user's own of exactly such a name that no Save
// holds is what a stopped Save left, and the next Save removes it (or a later
// one, where the folder holds more than a thousand such names). So loaders that
// save in one folder at the same time never remove each other's, and nobody
// else's files are touched.
inline constexpr std::string_view TemporaryNamePrefix = "new_loads.txt.~";
inline constexpr std::string_view TemporaryNameAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
inline constexpr std::size_t TemporaryNameRandomCharacters = 5;

// Where in a Save it failed.
enum class SaveStep {
    Compose, // the lines: a weight out of range
    FindTarget, // what new_loads.txt is, or the links it leads through
    CheckEarlierFile, // whether the earlier file may be replaced
    CreateTemporary, // the new file beside it
    Write, // writing the new file and syncing it to the disk
    Replace, // renaming it over the earlier one
    Record, // after the rename: the disk's report while recording it
};

// What went wrong. The window words each (ui/savemessages); Save only says
// which it was and what it concerns.
enum class SaveCause {
    CrewWeightOutOfRange,
    CargoWeightOutOfRange,
    NotAFile, // `type` says what it is, `path` where it is
    LinkLeadsNowhere, // `path`: where the link leads
    TooManyLinks, // more than `linkLimit` in a row, or a loop
    LinkOfAnotherUser, // `path`: the link, made by a user other than the saver or root
    EarlierFileReadOnly, // the user's own file, made read-only
    FileOfAnotherUser, // the earlier file belongs to another user and may not be replaced
    FolderNotWritable, // `folder`
    ReadOnlyDisk, // `folder` lies on a disk that is read-only
    PathTooLong, // `folder`'s path, with the system's words
    FolderRemoved, // the program's folder went while the loader was open
    InUse, // another program holds the file (Windows)
    SystemError, // nothing but the system's own words
    NotRecorded, // saved, but the disk reported an error while recording it
};

// What the user can do about a folder that cannot be written.
enum class SaveAdvice {
    None,
    MakeWritableOrMove, // the folder lies in the user's home folder
    MoveToWritableDisk, // in the home folder, but the disk is read-only
    Move, // elsewhere: move the program's folder to a place of the user's own
    MoveIntoHome, // the same, naming `home` as such a place
};

// What failed, as data.
struct SaveReason
{
    SaveStep step = SaveStep::Compose;
    SaveCause cause = SaveCause::SystemError;
    std::filesystem::path programFolder; // the folder new_loads.txt is in; empty: unknown
    std::filesystem::path folder; // the folder the cause concerns; empty: the program's folder
    std::filesystem::path path; // the link or file the cause concerns
    std::filesystem::file_type type = std::filesystem::file_type::none; // for NotAFile
    bool throughLink = false; // `path` lies past new_loads.txt, which is a link
    platform::ErrorKind kind = platform::ErrorKind::Other;
    platform::Error error; // the system's code, where the system gave one
    SaveAdvice advice = SaveAdvice::None;
    std::filesystem::path home; // for MoveIntoHome
    bool earlierFileKept = false; // there was an earlier file, and it keeps its bytes
    int linkLimit = 0; // for TooManyLinks
};

struct SaveResult
{
    bool saved = false; // new_loads.txt holds the new loading
    // Why not, or what the user should know although it was saved (NotRecorded).
    std::optional<SaveReason> reason;
};

// Composes the file, then writes it to a temporary file beside new_loads.txt
// (beside the file it links to, when it is a link to a regular file), syncs
// it, renames it over new_loads.txt and syncs the folder. On success
// StationIndex and CargoWeight take the Save's values. On failure nothing of
// the state changes, no temporary file is left and the earlier file keeps its
// bytes; a name that is anything but a regular file, or a link to one, is left
// as it is. Only links of the user's own or the system's (root's) are
// followed, so that no other user of a shared folder can lead Save to the
// user's files. Everything happens in the working directory: `folderName` only
// names it in messages when the system can no longer tell its name.
SaveResult WriteLoadFile(LoadingState &state, SeatColors colors, std::string_view cargoText,
                         const std::filesystem::path &folderName = {});

} // namespace tarvelle
