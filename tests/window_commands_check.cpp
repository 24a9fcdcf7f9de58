// The program's windows under the commands of Windows itself, as a user or
// the system gives them: it starts the program, waits for its windows and
// sends them window messages and keys.
//   window_commands_check PROGRAM.exe close|alt-f4|fixed
// close: WM_CLOSE to the splash ends the program; no loader, no file.
// alt-f4: Alt+F4 on the splash does the same.
// fixed: Return on the splash opens the loader in front; its frame has no
//   sizing border and no maximise or minimise box, a double click on its
//   title bar leaves its size, and after the maximise command and a resize
//   request it returns to it. Then WM_CLOSE ends the program.
// Exit status 0 when all holds, 1 with a line on stderr when not.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

namespace {

int failure(const char *what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

struct Search
{
    DWORD process;
    const wchar_t *title; // nullptr: the splash, any other title (Qt gives it the program's name)
    HWND found;
};

BOOL CALLBACK visit(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !IsWindowVisible(window) || GetWindow(window, GW_OWNER))
        return TRUE;
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    const bool loader = std::wcscmp(title, L"Tarvelle Cabrisan") == 0;
    if (search->title ? std::wcscmp(title, search->title) == 0 : !loader) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND findWindow(DWORD process, const wchar_t *title)
{
    Search search {process, title, nullptr};
    EnumWindows(&visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits up to 20 s for a visible top-level window of the process.
HWND waitForWindow(const PROCESS_INFORMATION &program, const wchar_t *title)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (HWND window = findWindow(program.dwProcessId, title))
            return window;
        if (WaitForSingleObject(program.hProcess, 100) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

void pressKeys(std::initializer_list<WORD> keys)
{
    // Down in order, then up in reverse order.
    INPUT inputs[8] = {};
    UINT count = 0;
    for (const WORD key : keys) {
        inputs[count].type = INPUT_KEYBOARD;
        inputs[count++].ki.wVk = key;
    }
    for (auto key = keys.end(); key != keys.begin();) {
        inputs[count].type = INPUT_KEYBOARD;
        inputs[count].ki.wVk = *--key;
        inputs[count++].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(count, inputs, sizeof(INPUT));
}

// Brings the window to the front, as a click on it would, so that keys go there.
bool toFront(HWND window)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (GetForegroundWindow() == window)
            return true;
        SetForegroundWindow(window);
        Sleep(100);
    }
    return false;
}

// Whether the program ended within 20 s with no loader left and no file written.
int endedWithNothing(const PROCESS_INFORMATION &program, const std::filesystem::path &file,
                     const char *command)
{
    if (WaitForSingleObject(program.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(program.hProcess, 1);
        return failure(findWindow(program.dwProcessId, L"Tarvelle Cabrisan")
                           ? "the command on the splash opened the loader"
                           : "the splash closed but the program runs on");
    }
    if (std::filesystem::exists(file))
        return failure("closing the splash wrote a file");
    std::printf("%s on the splash ends the program\n", command);
    return 0;
}

bool sameRect(HWND window, const RECT &before)
{
    RECT now;
    GetWindowRect(window, &now);
    return EqualRect(&now, &before);
}

// A failure that also says what became of the window's size.
int sizeFailure(HWND window, const RECT &before, const char *what)
{
    RECT now;
    GetWindowRect(window, &now);
    std::fprintf(stderr, "the loader went from %ldx%ld to %ldx%ld\n", before.right - before.left,
                 before.bottom - before.top, now.right - now.left, now.bottom - now.top);
    return failure(what);
}

int checkFixed(const PROCESS_INFORMATION &program, HWND splash, const std::filesystem::path &file)
{
    if (!toFront(splash))
        return failure("the splash does not come to the front");
    pressKeys({VK_RETURN});
    HWND loader = waitForWindow(program, L"Tarvelle Cabrisan");
    if (!loader)
        return failure("Return on the splash opened no loader");
    for (int attempt = 0; attempt < 100 && GetForegroundWindow() != loader; ++attempt)
        Sleep(100);
    if (GetForegroundWindow() != loader)
        return failure("the loader did not open in front");

    const LONG_PTR style = GetWindowLongPtrW(loader, GWL_STYLE);
    if (style & WS_THICKFRAME)
        return failure("the loader has a sizing border");
    if (style & WS_MAXIMIZEBOX)
        return failure("the loader has a maximise box");
    if (style & WS_MINIMIZEBOX)
        return failure("the loader has a minimise box");
    RECT before;
    GetWindowRect(loader, &before);
    // A double click on the title bar, as DefWindowProc takes it.
    SendMessageW(loader, WM_NCLBUTTONDBLCLK, HTCAPTION,
                 MAKELPARAM((before.left + before.right) / 2, before.top + 8));
    if (!sameRect(loader, before) || IsZoomed(loader))
        return failure("a double click on the loader's title bar changed its size");
    // The maximise command itself, which another program may send: the
    // window may take it (Windows maximises on it whatever the frame), but
    // goes back to its size.
    SendMessageW(loader, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    for (int attempt = 0; attempt < 100 && (!sameRect(loader, before) || IsZoomed(loader));
         ++attempt)
        Sleep(100);
    if (!sameRect(loader, before) || IsZoomed(loader))
        return sizeFailure(loader, before, "the maximise command left the loader maximised");
    // A resize request, as a tiling tool or another program sends it.
    SetWindowPos(loader, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int attempt = 0; attempt < 100 && !sameRect(loader, before); ++attempt)
        Sleep(100);
    if (!sameRect(loader, before))
        return sizeFailure(loader, before, "a resize request left the loader at another size");
    std::printf("the loader opens in front and keeps its size\n");
    PostMessageW(loader, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(program.hProcess, 20000) != WAIT_OBJECT_0)
        return failure("closing the loader left the program running");
    return std::filesystem::exists(file) ? failure("closing the loader wrote a file") : 0;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 3)
        return failure("usage: window_commands_check PROGRAM.exe close|alt-f4|fixed");
    const std::filesystem::path program = argv[1];
    const std::wstring command = argv[2];
    const std::filesystem::path file = program.parent_path() / L"new_loads.txt";
    std::filesystem::remove(file);

    // The program's messages go where this one's go.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        program.parent_path().c_str(), &startup, &started))
        return failure("the program does not start");
    HWND splash = waitForWindow(started, nullptr);
    int result = 0;
    if (!splash) {
        result = failure("no splash window");
    } else if (command == L"close") {
        PostMessageW(splash, WM_CLOSE, 0, 0);
        result = endedWithNothing(started, file, "WM_CLOSE");
    } else if (command == L"alt-f4") {
        if (!toFront(splash)) {
            result = failure("the splash does not come to the front");
        } else {
            pressKeys({VK_MENU, VK_F4});
            result = endedWithNothing(started, file, "Alt+F4");
        }
    } else if (command == L"fixed") {
        result = checkFixed(started, splash, file);
    } else {
        result = failure("unknown command");
    }
    if (WaitForSingleObject(started.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return result;
}
