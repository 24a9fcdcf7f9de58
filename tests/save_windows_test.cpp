// Save on Windows beside other programs and in deep folders: new_loads.txt
// held open by another program (save_file_holder) for a moment, which Save
// waits out, and for longer, which it reports with the earlier file kept; and
// a folder whose full path passes MAX_PATH.
#include "files.h"
#include "output/loadfile.h"
#include "output/platform.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>

using namespace tarvelle;
using namespace tarvelle::testsupport;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view Cargo = "250";
const std::string Earlier = "station_load.0=1.000, earlier file\r\n";

// The program that holds the file open, beside this test's program.
fs::path HolderProgram()
{
    std::array<wchar_t, 4096> buffer {};
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    return fs::path(std::wstring(buffer.data(), length)).parent_path() / L"save_file_holder.exe";
}

// A running save_file_holder.
class Holder
{
public:
    // Starts it on `file` and returns once it holds the file open.
    Holder(const fs::path &file, const wchar_t *sharing, int seconds)
    {
        SECURITY_ATTRIBUTES inherit {sizeof inherit, nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return;
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        std::wstring command = L"\"" + HolderProgram().wstring() + L"\" \"" + file.wstring()
            + L"\" " + sharing + L" " + std::to_wstring(seconds);
        PROCESS_INFORMATION process {};
        const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                              nullptr, nullptr, &startup, &process);
        ::CloseHandle(writeEnd);
        if (started) {
            ::CloseHandle(process.hThread);
            m_process = process.hProcess;
            // Its first line says that it holds the file.
            char character = 0;
            DWORD got = 0;
            while (::ReadFile(readEnd, &character, 1, &got, nullptr) && got == 1
                   && character != '\n') {
                if (character != '\r')
                    m_said += character;
            }
        }
        ::CloseHandle(readEnd);
    }
    ~Holder()
    {
        if (m_process) {
            ::TerminateProcess(m_process, 9);
            ::WaitForSingleObject(m_process, INFINITE);
            ::CloseHandle(m_process);
        }
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool holds() const { return m_process && m_said == "held"; }
    const std::string &said() const { return m_said; }
    bool running() const
    {
        return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
    }
    // Its exit code once it ended by itself, or -1.
    int finish() const
    {
        DWORD code = DWORD(-1);
        if (::WaitForSingleObject(m_process, 60000) != WAIT_OBJECT_0
            || !::GetExitCodeProcess(m_process, &code))
            return -1;
        return int(code);
    }

private:
    HANDLE m_process = nullptr;
    std::string m_said;
};

class SaveOnWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test its own folder: they run side by side.
        base = fs::temp_directory_path()
            / (L"tarvelle-windows-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
               + std::to_wstring(std::random_device {}()));
        fs::create_directories(base);
        LoadState(state, StartCrewText);
        colors.fill(EmptySeatColor);
        colors[0] = ToggleSeat(state, colors[0], "84");
        expected = ComposeLoadFile(state, colors, Cargo).bytes;
    }
    void TearDown() override
    {
        fs::current_path(fs::temp_directory_path());
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    SaveResult Save(const fs::path &folder)
    {
        fs::current_path(folder);
        return WriteLoadFile(state, colors, Cargo, folder);
    }

    fs::path base;
    LoadingState state;
    std::array<SeatColor, SeatCount> colors;
    std::string expected;
};

// Held for a second from the moment Save began: Save waits and replaces the
// file without a word, whatever the holder lets others do.
TEST_F(SaveOnWindows, FileHeldForAMomentIsReplaced)
{
    for (const wchar_t *sharing : {L"read", L"all"}) {
        SCOPED_TRACE(fs::path(sharing).string());
        WriteFile(base / "new_loads.txt", Earlier);
        Holder holder(base / "new_loads.txt", sharing, 1);
        ASSERT_TRUE(holder.holds()) << holder.said();
        const SaveResult result = Save(base);
        ASSERT_TRUE(result.saved) << result.message;
        EXPECT_EQ(result.message, "");
        EXPECT_EQ(holder.finish(), 0);
        EXPECT_EQ(ReadFile(base / "new_loads.txt"), expected);
        EXPECT_EQ(Entries(base), std::vector<std::string> {"new_loads.txt"});
    }
}

// Held for ten seconds: Save gives up while the file is still held, says that
// another program has it and that the earlier file was kept, and leaves
// nothing of its own.
TEST_F(SaveOnWindows, FileHeldLongerIsReportedAndKept)
{
    WriteFile(base / "new_loads.txt", Earlier);
    Holder holder(base / "new_loads.txt", L"read", 10);
    ASSERT_TRUE(holder.holds()) << holder.said();
    const SaveResult result = Save(base);
    EXPECT_TRUE(holder.running());
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.message,
              "Could not save " + (base / "new_loads.txt").string()
                  + ": it is in use by another program. Close that program, or wait a moment, "
                    "and Save again; the earlier file was kept.");
    EXPECT_EQ(ReadFile(base / "new_loads.txt"), Earlier);
    EXPECT_EQ(Entries(base), std::vector<std::string> {"new_loads.txt"});
}

// A folder whose full path is 300 characters long and more, as long-path
// aware programs may use where Windows allows long paths.
TEST_F(SaveOnWindows, FolderPathPastMaxPath)
{
    fs::path folder = base;
    while (folder.native().size() < 300)
        folder /= std::wstring(40, L'x');
    ASSERT_GT(folder.native().size(), std::size_t(MAX_PATH));
    fs::create_directories(folder);
    WriteFile(folder / "new_loads.txt", Earlier);
    // Entered as the loader window's load step enters the program's folder.
    ASSERT_FALSE(platform::ChangeDirectory(folder));
    const SaveResult result = WriteLoadFile(state, colors, Cargo, folder);
    EXPECT_TRUE(result.saved) << result.message;
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(ReadFile(folder / "new_loads.txt"), expected);
    EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});

    // The C library under std::filesystem does not remove such a tree: the
    // system does, deepest first.
    fs::current_path(base);
    ::DeleteFileW((folder / "new_loads.txt").c_str());
    for (; folder != base; folder = folder.parent_path())
        ::RemoveDirectoryW(folder.c_str());
}

} // namespace
