// The file-system layer on Linux and other POSIX systems: names are bytes.
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelle::platform {

namespace {

Error LastError()
{
    return {errno != 0 ? errno : EIO};
}

// The length of the UTF-8 sequence at `text`, or 0 where the bytes are none.
std::size_t Utf8Length(std::string_view text)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t index = 1; index < length; ++index) {
        const unsigned char next = byte(index);
        if (next < (index == 1 ? low : 0x80) || next > (index == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

ErrorKind KindOf(Error error)
{
    switch (error.code) {
    case EEXIST:
        return ErrorKind::AlreadyExists;
    case ENOENT:
        return ErrorKind::NotFound;
    case EACCES:
    case EPERM:
        return ErrorKind::PermissionDenied;
    case EROFS:
        return ErrorKind::ReadOnlyFileSystem;
    case ENAMETOOLONG:
        return ErrorKind::PathTooLong;
    default:
        return ErrorKind::Other;
    }
}

std::string ErrorText(Error error)
{
    return std::strerror(error.code);
}

std::string DisplayName(const std::filesystem::path &path)
{
    std::string_view bytes = path.native();
    std::string text;
    while (!bytes.empty()) {
        const std::size_t length = Utf8Length(bytes);
        if (length == 0) {
            text += "\xEF\xBF\xBD"; // U+FFFD for each byte that is no character
            bytes.remove_prefix(1);
        } else {
            text += bytes.substr(0, length);
            bytes.remove_prefix(length);
        }
    }
    return text;
}

std::filesystem::path ExecutableDirectory(Error &error)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            error = LastError();
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            error = {};
            return std::filesystem::path(std::string(buffer.data(), std::size_t(length)))
                .parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

Error ChangeDirectory(const std::filesystem::path &directory)
{
    return ::chdir(directory.c_str()) == 0 ? Error {} : LastError();
}

std::filesystem::path HomeDirectory()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

bool MayCreateIn(const std::filesystem::path &folder)
{
    struct stat status;
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
        && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

NewFile::~NewFile()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

namespace {

// Whether the name `path` still leads to the open file `descriptor`.
bool NameLeadsTo(const std::filesystem::path &path, int descriptor)
{
    struct stat byName;
    struct stat open;
    return ::lstat(path.c_str(), &byName) == 0 && ::fstat(descriptor, &open) == 0
        && byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
}

} // namespace

// The hold is an exclusive flock on the file, which the system drops with the
// last descriptor, also when the process is killed.
Error NewFile::Create(const std::filesystem::path &path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return LastError();
    // Between the creation and the lock another Save may have taken the lock
    // and removed the file: then the name is given up. A file system without
    // locks leaves the file unheld, as it was before there were holds.
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if ((!locked && errno == EWOULDBLOCK) || (locked && !NameLeadsTo(path, descriptor))) {
        ::close(descriptor);
        return {EEXIST};
    }
    m_handle = descriptor;
    m_path = path;
    return {};
}

Error NewFile::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(int(m_handle), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return {};
}

Error NewFile::Sync()
{
    return ::fsync(int(m_handle)) == 0 ? Error {} : LastError();
}

void NewFile::CopyPermissions(const std::filesystem::path &earlier)
{
    struct stat status;
    if (::stat(earlier.c_str(), &status) == 0)
        ::fchmod(int(m_handle), status.st_mode & 0777);
}

Error NewFile::RenameOver(const std::filesystem::path &to)
{
    return ::rename(m_path.c_str(), to.c_str()) == 0 ? Error {} : LastError();
}

Error NewFile::Close()
{
    const int descriptor = int(m_handle);
    m_handle = -1;
    // After EINTR the descriptor is closed all the same, and the data was synced.
    if (::close(descriptor) != 0 && errno != EINTR)
        return LastError();
    return {};
}

void NewFile::Discard()
{
    // Removed while still held, so that no other Save's file of the same name
    // can be hit.
    ::unlink(m_path.c_str());
    Close();
}

Owner OwnerOf(const std::filesystem::path &path)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return Owner::OtherUser;
    if (status.st_uid == ::geteuid())
        return Owner::User;
    return status.st_uid == 0 ? Owner::Administrator : Owner::OtherUser;
}

bool RemoveUnheldFile(const std::filesystem::path &path)
{
    // Another user's file is left before it is opened: opening and locking it
    // is what made a folder full of them slow, and it is not the user's to
    // remove even where the folder would let it go.
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)
        || named.st_uid != ::geteuid())
        return false;
    // Taken hold of first, as a Save holds its file, so that a Save under way
    // keeps its file; and removed only if the name still leads to the file held.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    const bool removed = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && status.st_uid == ::geteuid() && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
        && NameLeadsTo(path, descriptor) && ::unlink(path.c_str()) == 0;
    ::close(descriptor);
    return removed;
}

Error SyncDirectory(const std::filesystem::path &directory)
{
    const char *name = directory.empty() ? "." : directory.c_str();
    // A folder that cannot be opened for reading (permissions without r) cannot
    // be synced either; the rename stands, as it does on any system without
    // this step.
    const int descriptor = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    Error error;
    // EINVAL: a file system that keeps no folders to sync.
    if (::fsync(descriptor) != 0 && errno != EINVAL)
        error = LastError();
    ::close(descriptor);
    return error;
}

Error CheckWritable(const std::filesystem::path &path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? Error {} : LastError();
}

} // namespace tarvelle::platform
