#include "loadfile.h"

#include "platform.h"

#include <random>
#include <string_view>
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
using NativeView = std::basic_string_view<fs::path::value_type>;

bool IsTemporaryName(NativeView name)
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

// The folder a message names: by its present name, which follows a move; by
// the name it had at start when the system no longer tells one (removed);
// empty when neither is known.
fs::path FolderForMessages(const fs::path &folder, const fs::path &folderName)
{
    std::error_code error;
    const fs::path absolute
        = folder.empty() ? fs::current_path(error) : fs::absolute(folder, error);
    if (!error && !absolute.empty())
        return absolute;
    return folder.empty() ? folderName : folder;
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

SaveReason Reason(SaveStep step, SaveCause cause, Error error = {})
{
    SaveReason reason;
    reason.step = step;
    reason.cause = cause;
    reason.error = error;
    reason.kind = platform::KindOf(error);
    return reason;
}

// A folder the user may not write to is the usual reason on a desktop: the
// advice fits where the folder is, so that the user learns what to do about
// it rather than only what went wrong.
SaveReason NotWritable(SaveStep step, Error error, const fs::path &folder,
                       const fs::path &folderName)
{
    const bool readOnlyDisk = platform::KindOf(error) == ErrorKind::ReadOnlyFileSystem;
    SaveReason reason = Reason(
        step, readOnlyDisk ? SaveCause::ReadOnlyDisk : SaveCause::FolderNotWritable, error);
    reason.folder = FolderForMessages(folder, folderName);
    std::error_code unknown;
    const fs::path absolute
        = folder.empty() ? fs::current_path(unknown) : fs::absolute(folder, unknown);
    if (!unknown && InHomeFolder(absolute)) {
        reason.advice
            = readOnlyDisk ? SaveAdvice::MoveToWritableDisk : SaveAdvice::MakeWritableOrMove;
        return reason;
    }
    // The home folder is named only where the folder could go.
    const fs::path home = platform::HomeDirectory();
    if (!home.empty() && platform::MayCreateIn(home)) {
        reason.advice = SaveAdvice::MoveIntoHome;
        reason.home = home;
    } else {
        reason.advice = SaveAdvice::Move;
    }
    return reason;
}

SaveReason CreateFailure(Error error, const fs::path &folder, const fs::path &folderName)
{
    const ErrorKind kind = platform::KindOf(error);
    if (kind == ErrorKind::PermissionDenied || kind == ErrorKind::ReadOnlyFileSystem)
        return NotWritable(SaveStep::CreateTemporary, error, folder, folderName);
    if (kind == ErrorKind::PathTooLong) {
        SaveReason reason = Reason(SaveStep::CreateTemporary, SaveCause::PathTooLong, error);
        reason.folder = FolderForMessages(folder, folderName);
        return reason;
    }
    if (kind == ErrorKind::NotFound && folder.empty())
        return Reason(SaveStep::CreateTemporary, SaveCause::FolderRemoved, error);
    return Reason(SaveStep::CreateTemporary, SaveCause::SystemError, error);
}

bool OfAnotherUser(const fs::path &path)
{
    return platform::OwnerOf(path) != platform::Owner::User;
}

// Where the bytes go: new_loads.txt, or the regular file that a link of that
// name leads to, so that the link stays and its file gets the new loading.
struct Target
{
    fs::path path; // relative to the working directory unless a link says otherwise
    bool exists = false;
};

SaveReason LinkRefused(SaveCause cause, const fs::path &link, bool onTheWay)
{
    SaveReason reason = Reason(SaveStep::FindTarget, cause);
    reason.path = link;
    reason.throughLink = onTheWay;
    reason.linkLimit = MaximumLinks;
    return reason;
}

// Why the link may not be followed, or nothing when it may (counted in
// `links`). The user's own links and the system's are followed; another
// user's could lead anywhere the user may write.
std::optional<SaveReason> Follow(const fs::path &link, int &links, bool onTheWay)
{
    if (platform::OwnerOf(link) == platform::Owner::OtherUser)
        return LinkRefused(SaveCause::LinkOfAnotherUser, link, onTheWay);
    if (links == MaximumLinks)
        return LinkRefused(SaveCause::TooManyLinks, link, onTheWay);
    ++links;
    return std::nullopt;
}

// The folders on the way to `path` may be links too, and a link of another
// user among them would steer Save as well as one at the end: each is checked
// as the system would follow it, one part of the path at a time. `links`
// counts every link met in this Save.
std::optional<SaveReason> CheckLinksOnTheWay(const fs::path &path, int &links)
{
    std::vector<fs::path> parts; // the next part last
    const fs::path folder = path.parent_path();
    const fs::path relative = folder.relative_path();
    for (auto part = relative.end(); part != relative.begin();)
        parts.push_back(*--part);
    fs::path at = folder.root_path();
    while (!parts.empty()) {
        const fs::path part = parts.back();
        parts.pop_back();
        if (part.empty() || part == ".")
            continue;
        const fs::path next = at / part;
        std::error_code error;
        if (part == ".." || fs::symlink_status(next, error).type() != fs::file_type::symlink) {
            at = next; // anything else the system reports when Save gets there
            continue;
        }
        if (std::optional<SaveReason> refusal = Follow(next, links, true))
            return refusal;
        const fs::path text = fs::read_symlink(next, error);
        if (error) {
            at = next;
            continue;
        }
        at = text.is_absolute() ? text.root_path() : at;
        const fs::path rest = text.is_absolute() ? text.relative_path() : text;
        for (auto each = rest.end(); each != rest.begin();)
            parts.push_back(*--each);
    }
    return std::nullopt;
}

// Why Save refuses the name, or nothing when `target` is set.
std::optional<SaveReason> FindTarget(Target &target)
{
    fs::path path {std::string(LoadFileName)};
    int links = 0;
    for (bool throughLink = false;; throughLink = true) {
        if (std::optional<SaveReason> refusal = CheckLinksOnTheWay(path, links))
            return refusal;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found) {
            if (!throughLink) {
                target = {path, false};
                return std::nullopt;
            }
            return LinkRefused(SaveCause::LinkLeadsNowhere, path, true);
        }
        if (error)
            return Reason(SaveStep::FindTarget, SaveCause::SystemError, Error {error.value()});
        if (status.type() == fs::file_type::regular) {
            target = {path, true};
            return std::nullopt;
        }
        if (status.type() != fs::file_type::symlink) {
            SaveReason reason = LinkRefused(SaveCause::NotAFile, path, throughLink);
            reason.type = status.type();
            return reason;
        }
        if (std::optional<SaveReason> refusal = Follow(path, links, throughLink))
            return refusal;
        const fs::path next = fs::read_symlink(path, error);
        if (error)
            return Reason(SaveStep::FindTarget, SaveCause::SystemError, Error {error.value()});
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

// The draws of Save: its temporary file's name, and which left-over files a
// Save looks at when there are more than it looks at.
std::mt19937 &Random()
{
    static std::mt19937 random {std::random_device {}()};
    return random;
}

// The most files of the temporary name that one Save looks at. Each costs a
// look at its owner, which in a folder full of another user's (a shared
// folder) would cost the Save more than the rest of it together; a left-over
// file of the user's own that is not among them goes at a later Save.
constexpr std::size_t CleanUpLooks = 1000;

// Files of exactly the temporary name in `folder`, left by a Save of the
// user's that was stopped between creating its file and the rename; the file
// of a Save under way, here or in another loader, is held and stays, and
// nothing else is touched: another user's files are not even opened
// (RemoveUnheldFile). Where there are more than CleanUpLooks, as many are
// drawn, each name alike likely.
void RemoveStaleTemporaryFiles(const fs::path &folder)
{
    std::error_code error;
    std::vector<fs::path> stale;
    std::size_t seen = 0;
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end;
         !error && entry != end; entry.increment(error)) {
        // The name is the end of the entry's path, after a separator: looked
        // at there, since a path of its own for each of many entries costs.
        const NativeView path = entry->path().native();
        const std::size_t length = TemporaryNamePrefix.size() + TemporaryNameRandomCharacters;
        if (path.size() <= length || !IsTemporaryName(path.substr(path.size() - length)))
            continue;
        const auto before = path[path.size() - length - 1];
        if (before != fs::path::value_type('/') && before != fs::path::preferred_separator)
            continue;
        ++seen;
        if (stale.size() < CleanUpLooks) {
            stale.push_back(entry->path());
        } else if (const std::size_t slot
                   = std::uniform_int_distribution<std::size_t>(0, seen - 1)(Random());
                   slot < CleanUpLooks) {
            stale[slot] = entry->path();
        }
    }
    for (const fs::path &path : stale)
        platform::RemoveUnheldFile(path);
}

Error CreateTemporary(const fs::path &folder, platform::NewFile &file)
{
    std::uniform_int_distribution<std::size_t> pick(0, TemporaryNameAlphabet.size() - 1);
    Error error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf(TemporaryNamePrefix);
        for (std::size_t index = 0; index < TemporaryNameRandomCharacters; ++index)
            leaf += TemporaryNameAlphabet[pick(Random())];
        error = file.Create(folder / leaf);
        if (platform::KindOf(error) != ErrorKind::AlreadyExists)
            return error;
    }
    return error;
}

// Why the earlier file may not be replaced: the user's own made read-only,
// another user's, or a disk that is read-only.
SaveReason EarlierFileRefused(Error error, const Target &target, const fs::path &folder,
                              const fs::path &folderName)
{
    const ErrorKind kind = platform::KindOf(error);
    if (kind == ErrorKind::ReadOnlyFileSystem)
        return NotWritable(SaveStep::CheckEarlierFile, error, folder, folderName);
    if (kind == ErrorKind::PermissionDenied) {
        SaveReason reason = Reason(SaveStep::CheckEarlierFile,
                                   OfAnotherUser(target.path) ? SaveCause::FileOfAnotherUser
                                                              : SaveCause::EarlierFileReadOnly,
                                   error);
        reason.path = target.path;
        return reason;
    }
    return Reason(SaveStep::CheckEarlierFile, SaveCause::SystemError, error);
}

// Why the new file could not take the place of the earlier one: held by
// another program, or another user's in a folder that lets only its owner
// replace it (a shared folder with the sticky bit).
SaveReason ReplaceFailure(Error error, const Target &target)
{
    const ErrorKind kind = platform::KindOf(error);
    if (kind == ErrorKind::InUse)
        return Reason(SaveStep::Replace, SaveCause::InUse, error);
    if (kind == ErrorKind::PermissionDenied && target.exists && OfAnotherUser(target.path)) {
        SaveReason reason = Reason(SaveStep::Replace, SaveCause::FileOfAnotherUser, error);
        reason.path = target.path;
        return reason;
    }
    return Reason(SaveStep::Replace, SaveCause::SystemError, error);
}

} // namespace

SaveResult WriteLoadFile(LoadingState &state, SeatColors colors, std::string_view cargoText,
                         const fs::path &folderName)
{
    // The folder's name is asked for only when there is something to say.
    bool earlierFile = false;
    const auto failed = [&](SaveReason reason) {
        reason.programFolder = FolderForMessages({}, folderName);
        reason.earlierFileKept = earlierFile;
        return SaveResult {false, std::move(reason)};
    };
    LoadFileContent content;
    try {
        content = ComposeLoadFile(state, colors, cargoText);
    } catch (const OverflowError &) {
        return failed(Reason(SaveStep::Compose,
                             state.CrewWeightOutOfRange ? SaveCause::CrewWeightOutOfRange
                                                        : SaveCause::CargoWeightOutOfRange));
    }

    Target target;
    if (std::optional<SaveReason> refusal = FindTarget(target))
        return failed(std::move(*refusal));
    earlierFile = target.exists;
    const fs::path folder = target.path.parent_path(); // empty: the working directory
    RemoveStaleTemporaryFiles(folder);
    if (target.exists) {
        if (const Error error = platform::CheckWritable(target.path))
            return failed(EarlierFileRefused(error, target, folder, folderName));
    }

    platform::NewFile output;
    if (const Error error = CreateTemporary(folder, output))
        return failed(CreateFailure(error, folder, folderName));
    // The file reaches the disk before its name replaces the earlier one, so
    // that a failing disk or a power cut leaves the earlier file.
    Error error = output.Write(content.bytes);
    if (!error)
        error = output.Sync();
    if (error) {
        output.Discard();
        const bool inUse = platform::KindOf(error) == ErrorKind::InUse;
        return failed(
            Reason(SaveStep::Write, inUse ? SaveCause::InUse : SaveCause::SystemError, error));
    }
    if (target.exists)
        output.CopyPermissions(target.path);
    if (const Error renamed = output.RenameOver(target.path)) {
        output.Discard();
        return failed(ReplaceFailure(renamed, target));
    }
    // The data was synced before the rename: an error now is the disk's
    // report of an earlier write, and the new loading is in place.
    Error recorded = output.Close();
    if (!recorded)
        recorded = platform::SyncDirectory(folder);

    state.StationIndex = content.stationIndex;
    state.CargoWeight = content.cargoWeight;
    if (recorded) {
        SaveReason reason = Reason(SaveStep::Record, SaveCause::NotRecorded, recorded);
        reason.programFolder = FolderForMessages({}, folderName);
        return {true, std::move(reason)};
    }
    return {true, std::nullopt};
}

} // namespace tarvelle
