// Save while the disk fails under it: each system call of Save (the temporary
// file's creation, the write, the sync, the close, the rename, the folder's
// sync) fails with EIO or ENOSPC, or the process is killed at it. Each case
// runs one Save in a child process of this test with the fault library
// preloaded (save_fault_injection.c). After each: new_loads.txt is the earlier
// file byte for byte or the new loading whole, the child said the right
// thing, and the next Save leaves nothing but new_loads.txt.
#include "files.h"
#include "output/loadfile.h"
#include "output/platform.h"
#include "scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvelle;
using namespace tarvelle::testsupport;
namespace fs = std::filesystem;

namespace {

// The child's loading: the first `seats` seats at the start weights, 250 kg of cargo.
LoadingState Loading(int seats, std::array<SeatColor, SeatCount> &colors)
{
    LoadingState state;
    LoadState(state, StartCrewText);
    colors.fill(EmptySeatColor);
    for (int seat = 0; seat < seats; ++seat)
        colors[std::size_t(seat)] = ToggleSeat(state, colors[std::size_t(seat)], "84").color;
    return state;
}

constexpr std::string_view Cargo = "250";

// A Save's reason as the child reports it to the test: the step, the cause,
// the system's code, the program's folder, and whether an earlier file was
// kept (a failed Save in these tests always has one).
std::string ReasonLine(SaveStep step, SaveCause cause, int code, const fs::path &folder,
                       bool kept = true)
{
    return "step " + std::to_string(int(step)) + " cause " + std::to_string(int(cause)) + " code "
        + std::to_string(code) + " in " + folder.string() + (kept ? " kept" : "");
}

// What a reason advises, as the child's second line gives it.
std::string AdviceLine(SaveAdvice advice, const fs::path &folder, const fs::path &home)
{
    return "advice " + std::to_string(int(advice)) + " for " + folder.string() + " home "
        + home.string();
}

// The child: one Save in `folder`, its reason on standard output (a line of
// what failed, one of the advice); exit 0 when it saved.
int SaveOnce(const char *folder, int seats)
{
    std::array<SeatColor, SeatCount> colors;
    LoadingState state = Loading(seats, colors);
    fs::current_path(folder);
    const SaveResult result = WriteLoadFile(state, colors, Cargo, folder);
    if (const std::optional<SaveReason> &reason = result.reason)
        std::printf("%s\n%s",
                    ReasonLine(reason->step, reason->cause, reason->error.code,
                               reason->programFolder, reason->earlierFileKept)
                        .c_str(),
                    AdviceLine(reason->advice, reason->folder, reason->home).c_str());
    return result.saved ? 0 : 1;
}

struct ChildResult
{
    bool killed = false;
    int exitCode = -1;
    std::string output;
};

// A saving child under way: its process and the read end of its output.
struct Child
{
    pid_t process = -1;
    int output = -1;
};

// Starts this program as a child that runs `arguments` (after the program's
// name), with the fault (if any) and extra environment variables.
Child StartChild(const std::vector<std::string> &arguments, const std::string &fault,
                 const std::vector<std::string> &environment = {})
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (!fault.empty()) {
            setenv("TARVELLE_FAULT", fault.c_str(), 1);
            // LD_PRELOAD splits its list at blanks and colons, with no way to
            // quote them, and the build folder may hold either: the child
            // starts in the library's folder and names the library from
            // there (SaveOnce moves to the saving folder itself).
            const fs::path library = TARVELLE_FAULT_LIBRARY;
            if (chdir(library.parent_path().c_str()) != 0)
                _exit(127);
            setenv("LD_PRELOAD", ("./" + library.filename().string()).c_str(), 1);
            // The sanitizer build's runtime wants to come first; the fault
            // library only forwards calls.
            std::string asan = "verify_asan_link_order=0";
            if (const char *options = std::getenv("ASAN_OPTIONS"))
                asan = std::string(options) + ":" + asan;
            setenv("ASAN_OPTIONS", asan.c_str(), 1);
        }
        for (const std::string &variable : environment)
            putenv(const_cast<char *>(variable.c_str()));
        std::vector<char *> argv {const_cast<char *>("save_syscall_faults_test")};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    return {child, pipeEnds[0]};
}

// Whether the child stopped itself (a "stop" fault); false when it ended instead.
bool WaitUntilStopped(const Child &child)
{
    int status = 0;
    return waitpid(child.process, &status, WUNTRACED) == child.process && WIFSTOPPED(status);
}

// Lets a stopped child go on.
void Resume(const Child &child)
{
    kill(child.process, SIGCONT);
}

// Everything the child says until it ends, and how it ended.
ChildResult FinishChild(const Child &child)
{
    ChildResult result;
    char buffer[4096];
    for (ssize_t got; (got = read(child.output, buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, std::size_t(got));
    close(child.output);
    int status = 0;
    waitpid(child.process, &status, 0);
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Runs this program as the child that saves once, with the fault (if any) and
// extra environment variables.
ChildResult RunChild(const fs::path &folder, int seats, const std::string &fault,
                     const std::vector<std::string> &environment = {})
{
    return FinishChild(
        StartChild({"--save-once", folder.string(), std::to_string(seats)}, fault, environment));
}

const std::string Earlier = "station_load.0=1.000, earlier file\r\n";

std::string NewLoading(int seats)
{
    std::array<SeatColor, SeatCount> colors;
    const LoadingState state = Loading(seats, colors);
    return ComposeLoadFile(state, colors, Cargo).bytes;
}

class SaveFaultFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(folder);
        std::ofstream(folder / "new_loads.txt", std::ios::binary) << Earlier;
    }
    void TearDown() override { EXPECT_EQ(scratch.remove(), ""); }

    // After the fault: the next Save, without one, writes the whole loading and
    // leaves nothing else in the folder.
    void ExpectNextSaveClean()
    {
        const ChildResult next = RunChild(folder, 3, {});
        EXPECT_EQ(next.exitCode, 0) << next.output;
        EXPECT_EQ(next.output, "");
        EXPECT_EQ(ReadFile(folder / "new_loads.txt"), NewLoading(3));
        EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
    }

    ScratchFolder scratch {"tarvelle-syscall-"};
    fs::path base = scratch.path();
    fs::path folder = base / "loader";
};

struct FailureCase
{
    const char *fault;
    SaveStep step;
    SaveCause cause;
    int code; // the system's code the reason must carry
};

class FailingCall : public SaveFaultFixture, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(FailingCall, KeepsTheEarlierFileAndSaysWhy)
{
    const FailureCase &c = GetParam();
    const ChildResult result = RunChild(folder, 7, c.fault);
    ASSERT_FALSE(result.killed);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_EQ(result.output.substr(0, result.output.find('\n')),
              ReasonLine(c.step, c.cause, c.code, folder));
    EXPECT_EQ(ReadFile(folder / "new_loads.txt"), Earlier);
    EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
    ExpectNextSaveClean();
}

INSTANTIATE_TEST_SUITE_P(
    Save, FailingCall,
    testing::Values(
        FailureCase {"create:EIO", SaveStep::CreateTemporary, SaveCause::SystemError, EIO},
        FailureCase {"create:ENOSPC", SaveStep::CreateTemporary, SaveCause::SystemError, ENOSPC},
        FailureCase {"create:ENAMETOOLONG", SaveStep::CreateTemporary, SaveCause::PathTooLong,
                     ENAMETOOLONG},
        FailureCase {"write:EIO", SaveStep::Write, SaveCause::SystemError, EIO},
        FailureCase {"write:ENOSPC", SaveStep::Write, SaveCause::SystemError, ENOSPC},
        FailureCase {"sync:EIO", SaveStep::Write, SaveCause::SystemError, EIO},
        FailureCase {"sync:ENOSPC", SaveStep::Write, SaveCause::SystemError, ENOSPC},
        FailureCase {"rename:EIO", SaveStep::Replace, SaveCause::SystemError, EIO},
        FailureCase {"rename:ENOSPC", SaveStep::Replace, SaveCause::SystemError, ENOSPC},
        // The disk remounted read-only under an earlier file.
        FailureCase {"check:EROFS", SaveStep::CheckEarlierFile, SaveCause::ReadOnlyDisk, EROFS},
        FailureCase {"check:EIO", SaveStep::CheckEarlierFile, SaveCause::SystemError, EIO}),
    [](const testing::TestParamInfo<FailureCase> &test) {
        std::string name = test.param.fault;
        name[name.find(':')] = '_';
        return name;
    });

// A write that the system takes only in part goes on with the rest.
TEST_F(SaveFaultFixture, ShortWritesStillGiveTheWholeFile)
{
    const ChildResult result = RunChild(folder, 7, "write:short");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(ReadFile(folder / "new_loads.txt"), NewLoading(7));
    EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
}

// The rename is done, but closing the file or syncing the folder fails: the
// file is the new loading, whole, and the user is told that it may not last a
// power cut.
TEST_F(SaveFaultFixture, FailureAfterTheRenameIsReported)
{
    for (const char *fault : {"close:EIO", "dirsync:EIO"}) {
        SCOPED_TRACE(fault);
        WriteFile(folder / "new_loads.txt", Earlier);
        const ChildResult result = RunChild(folder, 7, fault);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output,
                  ReasonLine(SaveStep::Record, SaveCause::NotRecorded, EIO, folder, false) + "\n"
                      + AdviceLine(SaveAdvice::None, {}, {}));
        EXPECT_EQ(ReadFile(folder / "new_loads.txt"), NewLoading(7));
        EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
        ExpectNextSaveClean();
    }
}

struct KillCase
{
    const char *fault;
    bool renamed; // killed after the rename: the new loading is in place
    bool stray; // killed between the temporary file's creation and the rename
};

class KilledAt : public SaveFaultFixture, public testing::WithParamInterface<KillCase>
{
};

TEST_P(KilledAt, LeavesTheEarlierFileOrTheNewOneWhole)
{
    const KillCase &c = GetParam();
    const ChildResult result = RunChild(folder, 7, c.fault);
    ASSERT_TRUE(result.killed) << "exit " << result.exitCode << ": " << result.output;
    EXPECT_EQ(ReadFile(folder / "new_loads.txt"), c.renamed ? NewLoading(7) : Earlier);
    const std::vector<std::string> left = Entries(folder);
    ASSERT_EQ(left.size(), c.stray ? 2u : 1u);
    if (c.stray) {
        EXPECT_TRUE(left[1].starts_with(TemporaryNamePrefix)) << left[1];
        EXPECT_EQ(left[1].size(), TemporaryNamePrefix.size() + 5) << left[1];
    }
    ExpectNextSaveClean();
}

INSTANTIATE_TEST_SUITE_P(
    Save, KilledAt,
    testing::Values(
        KillCase {"create:kill", false, false}, KillCase {"create:killafter", false, true},
        KillCase {"write:kill", false, true}, KillCase {"write:half", false, true},
        KillCase {"write:killafter", false, true}, KillCase {"sync:kill", false, true},
        KillCase {"sync:killafter", false, true}, KillCase {"close:kill", true, false},
        KillCase {"close:killafter", true, false}, KillCase {"rename:kill", false, true},
        KillCase {"rename:killafter", true, false}, KillCase {"dirsync:kill", true, false},
        KillCase {"dirsync:killafter", true, false}),
    [](const testing::TestParamInfo<KillCase> &test) {
        std::string name = test.param.fault;
        name[name.find(':')] = '_';
        return name;
    });

// A folder the user may not write to: the advice fits where the folder is.
TEST_F(SaveFaultFixture, NotWritableAdviceFitsWhereTheFolderIs)
{
    const fs::path elsewhere = base / "elsewhere";
    const struct
    {
        const char *fault;
        fs::path home;
        SaveCause cause;
        SaveAdvice advice;
        fs::path homeNamed; // the home folder the advice names, if any
    } cases[] = {
        {"create:EACCES", elsewhere, SaveCause::FolderNotWritable, SaveAdvice::MoveIntoHome,
         elsewhere},
        {"create:EACCES", base, SaveCause::FolderNotWritable, SaveAdvice::MakeWritableOrMove, {}},
        {"create:EROFS", elsewhere, SaveCause::ReadOnlyDisk, SaveAdvice::MoveIntoHome, elsewhere},
        {"create:EROFS", base, SaveCause::ReadOnlyDisk, SaveAdvice::MoveToWritableDisk, {}},
        // Permission denied in the words of a security module or an attribute.
        {"create:EPERM", elsewhere, SaveCause::FolderNotWritable, SaveAdvice::MoveIntoHome,
         elsewhere},
        // A home folder that is not there is no place to move to.
        {"create:EACCES", base / "missing", SaveCause::FolderNotWritable, SaveAdvice::Move, {}},
    };
    fs::create_directory(elsewhere);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " with HOME=" + c.home.string());
        const ChildResult result = RunChild(folder, 1, c.fault, {"HOME=" + c.home.string()});
        EXPECT_EQ(result.exitCode, 1);
        const std::string fault(c.fault);
        const int code = fault.ends_with("EROFS") ? EROFS
            : fault.ends_with("EPERM")            ? EPERM
                                                  : EACCES;
        EXPECT_EQ(result.output,
                  ReasonLine(SaveStep::CreateTemporary, c.cause, code, folder) + "\n"
                      + AdviceLine(c.advice, folder, c.homeNamed));
        EXPECT_EQ(ReadFile(folder / "new_loads.txt"), Earlier);
        EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
    }
}

// ---- two Saves at once, in two loaders sharing the folder ----

// A Save stands still at a step while another Save runs to its end in the
// same folder, then goes on: both save, and the file is the last one's, whole.
TEST_F(SaveFaultFixture, ASaveUnderWayIsNotDisturbedByAnother)
{
    for (const char *fault : {
             "create:stopafter", // the moment its temporary file appears
             "write:stop", // its file made, nothing in it yet
             "rename:stop", // its file whole and synced
         }) {
        SCOPED_TRACE(fault);
        WriteFile(folder / "new_loads.txt", Earlier);
        const Child first = StartChild({"--save-once", folder.string(), "7"}, fault);
        ASSERT_TRUE(WaitUntilStopped(first)) << FinishChild(first).output;
        const ChildResult second = RunChild(folder, 3, {});
        Resume(first);
        const ChildResult firstResult = FinishChild(first);
        EXPECT_EQ(second.exitCode, 0) << second.output;
        EXPECT_EQ(second.output, "");
        EXPECT_EQ(firstResult.exitCode, 0) << firstResult.output;
        EXPECT_EQ(firstResult.output, "");
        EXPECT_EQ(ReadFile(folder / "new_loads.txt"), NewLoading(7));
        EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
    }
}

// The clean-up finds a stale file and stands still; meanwhile the name comes
// to hold another Save's file under way. The clean-up must leave that one.
TEST_F(SaveFaultFixture, CleanUpRemovesOnlyTheFileItFound)
{
    const fs::path name = folder / "new_loads.txt.~stale";
    WriteFile(name, "station_load.0=1");
    const Child cleaner = StartChild({"--save-once", folder.string(), "3"}, "cleanup:stopafter");
    ASSERT_TRUE(WaitUntilStopped(cleaner)) << FinishChild(cleaner).output;
    fs::remove(name);
    platform::NewFile underWay;
    ASSERT_FALSE(underWay.Create(name));
    ASSERT_FALSE(underWay.Write("station_load.0=185.000"));
    Resume(cleaner);
    const ChildResult result = FinishChild(cleaner);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(ReadFile(folder / "new_loads.txt"), NewLoading(3));
    EXPECT_EQ(ReadFile(name), "station_load.0=185.000");
    underWay.Discard();
    EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
}

// Two loaders save in a loop in one folder: no Save fails, and the file is
// always the one or the other loading, whole.
TEST_F(SaveFaultFixture, TwoLoadersSavingInALoopNeverFail)
{
    constexpr int SavesEach = 1000;
    const Child first
        = StartChild({"--save-loop", folder.string(), "7", "3", std::to_string(SavesEach)}, {});
    const Child second
        = StartChild({"--save-loop", folder.string(), "3", "7", std::to_string(SavesEach)}, {});
    const ChildResult firstResult = FinishChild(first);
    const ChildResult secondResult = FinishChild(second);
    // One line for each failure.
    const std::string failures = firstResult.output + secondResult.output;
    std::printf("%d Saves in each of two loaders, %d failed\n", SavesEach,
                int(std::count(failures.begin(), failures.end(), '\n')));
    EXPECT_EQ(firstResult.exitCode, 0) << firstResult.output;
    EXPECT_EQ(secondResult.exitCode, 0) << secondResult.output;
    EXPECT_EQ(failures, "");
    const std::string last = ReadFile(folder / "new_loads.txt");
    EXPECT_TRUE(last == NewLoading(7) || last == NewLoading(3)) << last;
    EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
}

// A name Save picks is taken by another file just before Save creates it: Save
// leaves that file as it is and takes another name; the next Save removes it,
// since no Save holds it.
TEST_F(SaveFaultFixture, TakenNameIsLeftAndAnotherTaken)
{
    const ChildResult result = RunChild(folder, 7, "create:collide");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(ReadFile(folder / "new_loads.txt"), NewLoading(7));
    const std::vector<std::string> left = Entries(folder);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left[1].starts_with(TemporaryNamePrefix)) << left[1];
    EXPECT_EQ(ReadFile(folder / left[1]), "another Save's file");
    ExpectNextSaveClean();
}

} // namespace

// The child of the loop: `count` Saves of `seats` seats; after each, the file
// must be this loading or the other loader's (`otherSeats`), whole. Says what
// went wrong, one line each; exit 0 when nothing did.
int SaveInALoop(const char *folder, int seats, int otherSeats, int count)
{
    std::array<SeatColor, SeatCount> colors;
    LoadingState state = Loading(seats, colors);
    const std::string mine = NewLoading(seats);
    const std::string other = NewLoading(otherSeats);
    fs::current_path(folder);
    int failures = 0;
    for (int save = 0; save < count; ++save) {
        const SaveResult result = WriteLoadFile(state, colors, Cargo, folder);
        if (!result.saved || result.reason) {
            ++failures;
            std::printf("Save %d: %s\n", save, Describe(result).c_str());
        }
        const std::string now = ReadFile("new_loads.txt");
        if (now != mine && now != other) {
            ++failures;
            std::printf("after Save %d the file is neither loading: %s\n", save, now.c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--save-once") == 0)
        return SaveOnce(argv[2], std::atoi(argv[3]));
    if (argc == 6 && std::strcmp(argv[1], "--save-loop") == 0)
        return SaveInALoop(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
