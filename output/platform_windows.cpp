// The file-system layer on Windows: names are UTF-16.
#include "platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tarvelle::platform {

namespace {

Error LastError()
{
    const DWORD code = ::GetLastError();
    return {code != 0 ? int(code) : int(ERROR_GEN_FAILURE)};
}

HANDLE Handle(std::intptr_t value)
{
    return reinterpret_cast<HANDLE>(value);
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size,
                              nullptr, nullptr);
    return result;
}

// The full name of `path`, as the system completes a relative one.
std::wstring FullName(const std::filesystem::path &path)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length
            = ::GetFullPathNameW(path.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
        if (length == 0)
            return path.native();
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

} // namespace

ErrorKind KindOf(Error error)
{
    switch (DWORD(error.code)) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return ErrorKind::AlreadyExists;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ErrorKind::NotFound;
    case ERROR_ACCESS_DENIED:
        return ErrorKind::PermissionDenied;
    case ERROR_WRITE_PROTECT:
        return ErrorKind::ReadOnlyFileSystem;
    case ERROR_SHARING_VIOLATION:
        return ErrorKind::InUse;
    case ERROR_FILENAME_EXCED_RANGE:
        return ErrorKind::PathTooLong;
    default:
        return ErrorKind::Other;
    }
}

std::string ErrorText(Error error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error.code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        return "error " + std::to_string(error.code);
    std::wstring_view text(buffer, length);
    while (!text.empty()
           && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L'.'
               || text.back() == L' '))
        text.remove_suffix(1);
    std::string result = Utf8(text);
    ::LocalFree(buffer);
    return result;
}

std::string DisplayName(const std::filesystem::path &path)
{
    // Shown as Windows shows names, with backslashes, also where a path was
    // put together with slashes.
    std::filesystem::path shown = path;
    shown.make_preferred();
    return Utf8(shown.native());
}

std::filesystem::path ExecutableDirectory(Error &error)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) {
            error = LastError();
            return {};
        }
        // A name that fills the buffer may have been cut short.
        if (length < buffer.size()) {
            error = {};
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

Error ChangeDirectory(const std::filesystem::path &directory)
{
    if (::SetCurrentDirectoryW(directory.c_str()))
        return {};
    Error error = LastError();
    // Where long paths are not enabled, the working directory's full name
    // must leave room for a file name within MAX_PATH.
    if (error.code == int(ERROR_PATH_NOT_FOUND) && FullName(directory).size() >= MAX_PATH - 1)
        error.code = int(ERROR_FILENAME_EXCED_RANGE);
    return error;
}

std::filesystem::path HomeDirectory()
{
    if (const wchar_t *home = ::_wgetenv(L"USERPROFILE"); home && *home)
        return home;
    return {};
}

bool MayCreateIn(const std::filesystem::path &folder)
{
    // A folder's read-only attribute says nothing about writing in it, and
    // the home folder is the user's own.
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

NewFile::~NewFile()
{
    if (Handle(m_handle) != INVALID_HANDLE_VALUE)
        ::CloseHandle(Handle(m_handle));
}

// The hold is the file's share mode: opened without sharing, it cannot be
// opened, and so not removed, by anyone else until it is closed, which the
// system does when the process ends.
Error NewFile::Create(const std::filesystem::path &path)
{
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Error error = LastError();
        // Where long paths are not enabled, a name past MAX_PATH is reported
        // as a path that does not exist.
        if (error.code == int(ERROR_PATH_NOT_FOUND) && FullName(path).size() >= MAX_PATH)
            error.code = int(ERROR_FILENAME_EXCED_RANGE);
        return error;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    m_path = path;
    return {};
}

Error NewFile::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : DWORD(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(Handle(m_handle), bytes.data(), chunk, &written, nullptr))
            return LastError();
        bytes.remove_prefix(written);
    }
    return {};
}

Error NewFile::Sync()
{
    return ::FlushFileBuffers(Handle(m_handle)) ? Error {} : LastError();
}

void NewFile::CopyPermissions(const std::filesystem::path &)
{
    // A new file takes the folder's permissions; the only attribute that
    // Save would carry over, read-only, makes it refuse the earlier file.
}

Error NewFile::RenameOver(const std::filesystem::path &to)
{
    // Renamed through the handle, which the rename needs no other opening
    // for, so that the file stays held.
    const std::wstring name = FullName(to);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.data(), rename->FileNameLength);
    // Editors, virus scanners, indexers and sync clients open a file for a
    // moment, and the file cannot be replaced while they have it open: try
    // again for a while before saying so.
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        if (::SetFileInformationByHandle(Handle(m_handle), FileRenameInfo, rename,
                                         DWORD(buffer.size())))
            return {};
        const Error error = LastError();
        if (error.code != int(ERROR_ACCESS_DENIED) && error.code != int(ERROR_SHARING_VIOLATION))
            return error;
        if (::GetTickCount64() - start >= 2000)
            return {int(ERROR_SHARING_VIOLATION)};
        ::Sleep(100);
    }
}

Error NewFile::Close()
{
    const HANDLE file = Handle(m_handle);
    m_handle = -1;
    return ::CloseHandle(file) ? Error {} : LastError();
}

void NewFile::Discard()
{
    // Removed through the handle, which holds the file until it is closed.
    FILE_DISPOSITION_INFO disposition {};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(Handle(m_handle), FileDispositionInfo, &disposition,
                                 sizeof disposition);
    Close();
}

// Everything counts as the user's own. A link (a symbolic reparse point) can be
// made only with the right to make links, which Windows gives administrators
// and, in developer mode, the user alone; and another user's files are kept
// from the user by their access lists, which the system checks at each step of
// a Save and which the messages for a denied access already answer.
Owner OwnerOf(const std::filesystem::path &)
{
    return Owner::User;
}

bool RemoveUnheldFile(const std::filesystem::path &path)
{
    // A folder or a link of that name is not a Save's file.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    // A Save under way holds its file without sharing: removing it fails.
    return ::DeleteFileW(path.c_str()) != 0;
}

Error SyncDirectory(const std::filesystem::path &)
{
    // A folder cannot be flushed on its own; the file's data was flushed
    // before the rename.
    return {};
}

Error CheckWritable(const std::filesystem::path &path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError();
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return {int(ERROR_ACCESS_DENIED)};
    return {};
}

} // namespace tarvelle::platform
