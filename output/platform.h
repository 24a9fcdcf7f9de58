// What differs between the systems the loader runs on, and nothing else: the
// program's own folder by its native name, a file that must reach the disk and
// that no other Save may remove while it is written, a rename that replaces a
// file, and the system's own words for an error. One small implementation per
// system (platform_posix.cpp, platform_windows.cpp); everything else is
// std::filesystem.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelle::platform {

// An error as the system reports it: errno on POSIX, GetLastError() on
// Windows; 0 is no error.
struct Error
{
    int code = 0;
    explicit operator bool() const { return code != 0; }
};

// The few errors that Save answers with its own advice.
enum class ErrorKind {
    Other,
    AlreadyExists,
    NotFound,
    PermissionDenied,
    ReadOnlyFileSystem,
    InUse, // another program holds the file open (Windows)
    PathTooLong, // the folder's path is longer than the system takes
};
ErrorKind KindOf(Error error);

// The system's text for an error, in UTF-8, without a final period.
std::string ErrorText(Error error);

// A name as a person can read it: UTF-8, with a replacement character for
// whatever the system's encoding of the name does not give.
std::string DisplayName(const std::filesystem::path &path);

// The folder of the running executable, by its native name (bytes on POSIX,
// UTF-16 on Windows), so that any name of that folder works.
std::filesystem::path ExecutableDirectory(Error &error);

// Makes `directory` the working directory of the process.
Error ChangeDirectory(const std::filesystem::path &directory);

// The user's home folder; empty when the system does not say.
std::filesystem::path HomeDirectory();

// Whether `folder` is a folder in which the user may create files.
bool MayCreateIn(const std::filesystem::path &folder);

// A Save's temporary file, open for writing and held as that Save's own from
// its creation until Close or Discard: no other Save removes it meanwhile
// (RemoveUnheldFile). The hold ends with the process, so that the file of a
// Save that was killed can be removed. Closed, without a word, if still open
// at the end.
class NewFile
{
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // Creates `path` and holds it; fails with AlreadyExists if anything of
    // that name is there, or if another Save took the new file away before it
    // was held (a name to give up, not an error).
    Error Create(const std::filesystem::path &path);
    // Writes all of `bytes` or fails.
    Error Write(std::string_view bytes);
    // Returns once the data and the size are on the disk.
    Error Sync();
    // Gives the file the permissions of the existing file `earlier`, where the
    // system keeps permissions of its own.
    void CopyPermissions(const std::filesystem::path &earlier);
    // Renames the file over `to` (the same folder), replacing the file there in
    // one step, still held. A file that another program holds open for a
    // moment is waited for; one held longer fails with InUse.
    Error RenameOver(const std::filesystem::path &to);
    // Closes the file and ends the hold.
    Error Close();
    // Removes the file that has not been renamed, then closes it.
    void Discard();

private:
    std::intptr_t m_handle = -1; // a descriptor, or a HANDLE
    std::filesystem::path m_path;
};

// Who made `path` itself (a link is not followed): the user who runs the
// loader, the system's administrator, or another user.
enum class Owner { User, Administrator, OtherUser };
Owner OwnerOf(const std::filesystem::path &path);

// Removes the regular file `path` unless a Save under way holds it (NewFile),
// it is no regular file, or it belongs to another user (not even opened then);
// whether it was removed.
bool RemoveUnheldFile(const std::filesystem::path &path);

// Makes the renames done in `directory` last across a power cut.
Error SyncDirectory(const std::filesystem::path &directory);

// Whether the user may write the existing file `path`: a file the user made
// read-only is kept, although a rename could replace it.
Error CheckWritable(const std::filesystem::path &path);

} // namespace tarvelle::platform
