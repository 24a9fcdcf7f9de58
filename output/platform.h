// What differs between the systems the loader runs on, and nothing else: the
// program's own folder by its native name, a file that must reach the disk, a
// rename that replaces a file, and the system's own words for an error. One
// small implementation per system (platform_posix.cpp, platform_windows.cpp);
// everything else is std::filesystem.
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

// The user's home folder; empty when the system does not say.
std::filesystem::path HomeDirectory();

// A new file open for writing; closed, without a word, if still open at the end.
class NewFile
{
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // Creates `path`; fails with AlreadyExists if anything of that name is there.
    Error Create(const std::filesystem::path &path);
    // Writes all of `bytes` or fails.
    Error Write(std::string_view bytes);
    // Returns once the data and the size are on the disk.
    Error Sync();
    Error Close();

private:
    std::intptr_t m_handle = -1; // a descriptor, or a HANDLE
};

// Renames `from` over `to` (the same folder), replacing the file there in one step.
Error RenameOver(const std::filesystem::path &from, const std::filesystem::path &to);

// Makes the renames done in `directory` last across a power cut.
Error SyncDirectory(const std::filesystem::path &directory);

// Whether the user may write the existing file `path`: a file the user made
// read-only is kept, although a rename could replace it.
Error CheckWritable(const std::filesystem::path &path);

} // namespace tarvelle::platform
