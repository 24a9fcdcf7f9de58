#include "loadfile.h"

#include "platform.h"

#include <random>
#include <vector>

namespace tarvelle {

namespace {

namespace fs = std::filesystem;
using platform::Error;
using platform::ErrorKind;

// More links in a row than this is a loop.
constexpr int MaximumLinks = 40;

// A name of exactly the temporary file's form, compared in the system's own
// characters so that no other name needs converting.
bool IsTemporaryName(const fs::path::string_type &name)
{
    if (name.size() != TemporaryNamePrefix.size() + TemporaryNameRandomCharacters)
        return false;
    for (std::size_t index = 0; index < name.size(); ++index) {
        const auto character = name[index];
        if (index < TemporaryNamePrefix.size()) {
            if (character != fs::path::value_type(TemporaryNamePrefix[index]))
                return false;
        } else if (!((character >= '0' && character <= '9')
                     || (character >= 'a' && character <= 'z'))) {
            return false;
        }
    }
    return true;
}

// How a message names a folder: by its present name, which follows a move;
// by the name it had at start when the system no longer tells one (removed).
std::string FolderDisplay(const fs::path &folder, const fs::path &folderName)
{
    std::error_code error;
    const fs::path absolute
        = folder.empty() ? fs::current_path(error) : fs::absolute(folder, error);
    if (!error && !absolute.empty())
        return platform::DisplayName(absolute);
    if (folder.empty() && !folderName.empty())
        return platform::DisplayName(folderName);
    return folder.empty() ? std::string("the program's folder") : platform::DisplayName(folder);
}

std::string FileDisplay(const fs::path &folderName)
{
    const std::string folder = FolderDisplay({}, folderName);
    return folder + char(fs::path::preferred_separator) + std::string(LoadFileName);
}

std::string Failure(const std::string &file, const std::string &reason)
{
    return "Could not save " + file + ": " + reason + ".";
}

// Whether `folder` (absolute) is the user's home folder or lies below it.
bool InHomeFolder(const fs::path &folder)
{
    const fs::path home = platform::HomeDirectory();
    if (home.empty() || folder.empty())
        return false;
    std::error_code error;
    fs::path base = fs::weakly_canonical(home, error);
    if (error)
        base = home.lexically_normal();
    fs::path inside = fs::weakly_canonical(folder, error);
    if (error)
        inside = folder.lexically_normal();
    if (base.has_relative_path() && base.filename().empty())
        base = base.parent_path();
    auto part = inside.begin();
    for (const fs::path &component : base) {
        if (part == inside.end() || *part != component)
            return false;
        ++part;
    }
    return true;
}

// A folder the user may not write to is the usual reason on a desktop; say
// what to do about it, fitting where the folder is, rather than only what
// went wrong.
std::string NotWritableReason(ErrorKind kind, const fs::path &folder, const fs::path &folderName)
{
    std::error_code error;
    const fs::path absolute
        = folder.empty() ? fs::current_path(error) : fs::absolute(folder, error);
    std::string reason = "the folder " + FolderDisplay(folder, folderName);
    reason += kind == ErrorKind::ReadOnlyFileSystem
        ? " is not writable: it is on a disk that is read-only. "
        : " is not writable for you. ";
    if (!error && InHomeFolder(absolute)) {
        reason += kind == ErrorKind::ReadOnlyFileSystem
            ? "Move the program's folder to a place of your own on a writable disk"
            : "Make it writable for you, or move the program's folder to another place of your "
              "own,";
    } else {
        // The home folder is named only where the folder could go.
        const fs::path home = platform::HomeDirectory();
        reason += "Move the program's folder to a place of your own";
        if (!home.empty() && platform::MayCreateIn(home))
            reason += " (for example into your home folder, " + platform::DisplayName(home) + ")";
    }
    return reason + " and start it from there";
}

std::string CreateReason(Error error, const fs::path &folder, const fs::path &folderName)
{
    const ErrorKind kind = platform::KindOf(error);
    if (kind == ErrorKind::PermissionDenied || kind == ErrorKind::ReadOnlyFileSystem)
        return NotWritableReason(kind, folder, folderName);
    if (kind == ErrorKind::PathTooLong)
        return "the path of the folder " + FolderDisplay(folder, folderName)
            + " is too long for the system (" + platform::ErrorText(error)
            + "). Move the program's folder to a place with a shorter path and start it from "
              "there";
    if (kind == ErrorKind::NotFound && folder.empty())
        return platform::ErrorText(error)
            + " (the program's folder was removed while the loader was open; start it again "
              "from where it is now)";
    return platform::ErrorText(error);
}

std::string KindWord(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory:
        return "a directory";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device";
    case fs::file_type::fifo:
        return "a named pipe";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "something other than a file";
    }
}

// Where the bytes go: new_loads.txt, or the regular file that a link of that
// name leads to, so that the link stays and its file gets the new loading.
struct Target
{
    fs::path path; // relative to the working directory unless a link says otherwise
    bool exists = false;
};

// The reason Save refuses the name, or nothing when `target` is set.
std::string FindTarget(Target &target)
{
    fs::path path {std::string(LoadFileName)};
    for (int links = 0;; ++links) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        const std::string lead = links == 0
            ? std::string("it is ")
            : "it is a link to " + platform::DisplayName(path) + ", which is ";
        if (status.type() == fs::file_type::not_found) {
            if (links == 0) {
                target = {path, false};
                return {};
            }
            return "it is a link to " + platform::DisplayName(path)
                + ", which does not exist; nothing was written";
        }
        if (error)
            return error.message();
        if (status.type() == fs::file_type::regular) {
            target = {path, true};
            return {};
        }
        if (status.type() != fs::file_type::symlink)
            return lead + KindWord(status.type()) + ", not a file; nothing was replaced";
        if (links == MaximumLinks)
            return "it is a chain of more than " + std::to_string(MaximumLinks)
                + " links; nothing was replaced";
        const fs::path next = fs::read_symlink(path, error);
        if (error)
            return error.message();
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

// Files of exactly the temporary name in `folder`, left by a Save that was
// stopped between creating its file and the rename; the file of a Save under
// way, here or in another loader, is held and stays, and nothing else is
// touched.
void RemoveStaleTemporaryFiles(const fs::path &folder)
{
    std::error_code error;
    std::vector<fs::path> stale;
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        if (IsTemporaryName(entry->path().filename().native())
            && fs::symlink_status(entry->path(), ignored).type() == fs::file_type::regular)
            stale.push_back(entry->path());
    }
    for (const fs::path &path : stale)
        platform::RemoveUnheldFile(path);
}

Error CreateTemporary(const fs::path &folder, platform::NewFile &file)
{
    static std::mt19937 random {std::random_device {}()};
    std::uniform_int_distribution<std::size_t> pick(0, TemporaryNameAlphabet.size() - 1);
    Error error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf(TemporaryNamePrefix);
        for (std::size_t index = 0; index < TemporaryNameRandomCharacters; ++index)
            leaf += TemporaryNameAlphabet[pick(random)];
        error = file.Create(folder / leaf);
        if (platform::KindOf(error) != ErrorKind::AlreadyExists)
            return error;
    }
    return error;
}

// Why the new file could not be written or take the place of the earlier one.
std::string ReplaceReason(Error error)
{
    if (platform::KindOf(error) == ErrorKind::InUse)
        return "it is in use by another program. Close that program, or wait a moment, and "
               "Save again; the earlier file was kept";
    return platform::ErrorText(error);
}

} // namespace

SaveResult WriteLoadFile(LoadingState &state, SeatColors colors, std::string_view cargoText,
                         const fs::path &folderName)
{
    const std::string file = FileDisplay(folderName);
    LoadFileContent content;
    try {
        content = ComposeLoadFile(state, colors, cargoText);
    } catch (const OverflowError &error) {
        return {false, Failure(file, error.what())};
    }

    Target target;
    if (const std::string refusal = FindTarget(target); !refusal.empty())
        return {false, Failure(file, refusal)};
    const fs::path folder = target.path.parent_path(); // empty: the working directory
    RemoveStaleTemporaryFiles(folder);
    if (target.exists) {
        if (const Error error = platform::CheckWritable(target.path)) {
            return {false,
                    Failure(file,
                            platform::KindOf(error) == ErrorKind::PermissionDenied
                                ? "it is not writable for you (read-only), so it was left as it "
                                  "is; make it writable, or remove it, if Save may replace it"
                                : platform::ErrorText(error))};
        }
    }

    platform::NewFile output;
    if (const Error error = CreateTemporary(folder, output))
        return {false, Failure(file, CreateReason(error, folder, folderName))};
    // The file reaches the disk before its name replaces the earlier one, so
    // that a failing disk or a power cut leaves the earlier file.
    Error error = output.Write(content.bytes);
    if (!error)
        error = output.Sync();
    if (!error && target.exists)
        output.CopyPermissions(target.path);
    if (!error)
        error = output.RenameOver(target.path);
    if (error) {
        output.Discard();
        return {false, Failure(file, ReplaceReason(error))};
    }
    // The data was synced before the rename: an error now is the disk's
    // report of an earlier write, and the new loading is in place.
    Error recorded = output.Close();
    if (!recorded)
        recorded = platform::SyncDirectory(folder);

    state.StationIndex = content.stationIndex;
    state.CargoWeight = content.cargoWeight;
    if (recorded) {
        return {true,
                file + " holds the new loading, but the disk reported an error while recording it ("
                    + platform::ErrorText(recorded)
                    + "): it may be lost if the computer stops now. Save again to make sure."};
    }
    return {true, {}};
}

} // namespace tarvelle
