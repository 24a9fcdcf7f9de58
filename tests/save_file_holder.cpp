// Another program that has new_loads.txt open, as an editor, a virus scanner,
// an indexer or a sync client has it for a moment: a Windows helper of the
// Save tests.
//
//   save_file_holder FILE SHARING SECONDS
//
// Opens FILE for reading with SHARING ("read": others may read; "all": others
// may read, write and delete), says "held" on standard output, waits until a
// Save has begun beside it (its temporary file appears), keeps the file open
// for SECONDS more and closes it. Exit 0; 2 when no Save began within a
// minute; 1 when the file could not be opened.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

bool SaveUnderWay(const std::wstring &folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"new_loads.txt.~*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(search);
    return true;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 4)
        return 1;
    const std::wstring file = argv[1];
    const DWORD sharing = std::wcscmp(argv[2], L"all") == 0
        ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
        : FILE_SHARE_READ;
    const DWORD seconds = DWORD(std::wcstoul(argv[3], nullptr, 10));
    const std::wstring folder = file.substr(0, file.find_last_of(L"\\/") + 1);

    const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::printf("cannot open: error %lu\n", ::GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    // Polled: the temporary file is the only sign of a Save that another
    // process can see.
    int waited = 0;
    while (!SaveUnderWay(folder)) {
        if (++waited > 6000) {
            ::CloseHandle(held);
            return 2;
        }
        ::Sleep(10);
    }
    ::Sleep(seconds * 1000);
    ::CloseHandle(held);
    return 0;
}
