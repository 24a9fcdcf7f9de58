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

std::filesystem::path HomeDirectory()
{
    if (const wchar_t *home = ::_wgetenv(L"USERPROFILE"); home && *home)
        return home;
    return {};
}

NewFile::~NewFile()
{
    if (Handle(m_handle) != INVALID_HANDLE_VALUE)
        ::CloseHandle(Handle(m_handle));
}

Error NewFile::Create(const std::filesystem::path &path)
{
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastError();
    m_handle = reinterpret_cast<std::intptr_t>(file);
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

Error NewFile::Close()
{
    const HANDLE file = Handle(m_handle);
    m_handle = -1;
    return ::CloseHandle(file) ? Error {} : LastError();
}

Error RenameOver(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // Write-through: the call returns once the rename is on the disk.
    return ::MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        ? Error {}
        : LastError();
}

Error SyncDirectory(const std::filesystem::path &)
{
    // The rename was written through; a folder cannot be flushed on its own.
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
