// Where Save writes, whatever new_loads.txt and its folder have become: a link
// to a regular file keeps working, a name or link that leads to anything else
// is refused without replacing it, the files a stopped Save left are removed
// and nothing else is, and the working directory is the folder written to
// even after it was moved or when its name is not UTF-8.
#include "files.h"
#include "output/loadfile.h"
#include "scratchfolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvelle;
using namespace tarvelle::testsupport;
namespace fs = std::filesystem;

namespace {

class SaveTargetFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(folder);
        LoadState(state, StartCrewText);
        seats.fill(EmptySeatColor);
        seats[0] = ToggleSeat(state, seats[0], "84").color;
        expected = ComposeLoadFile(state, seats, "250").bytes;
    }
    void TearDown() override { EXPECT_EQ(scratch.remove(), ""); }

    SaveResult Save()
    {
        fs::current_path(folder);
        return WriteLoadFile(state, seats, "250", folder);
    }

    ScratchFolder scratch {"tarvelle-target-"};
    fs::path base = scratch.path();
    fs::path folder = base / "loader";
    LoadingState state;
    std::array<SeatColor, SeatCount> seats;
    std::string expected;
    const std::string earlier = "station_load.0=1.000, earlier file\r\n";
};

// ---- links to a regular file: the link stays, its file gets the loading ----

// The most links in a row that Save follows to a file; one more is a loop.
constexpr int MaximumLinks = 40;

// In `folder`, links named link1 to link<count>, each to the next, the last
// to `end`.
void MakeChain(const fs::path &folder, int count, const std::string &end)
{
    fs::create_directories(folder);
    for (int link = 1; link <= count; ++link) {
        const std::string next = link < count ? "link" + std::to_string(link + 1) : end;
        fs::create_symlink(next, folder / ("link" + std::to_string(link)));
    }
}

TEST_F(SaveTargetFixture, LinkToARegularFileKeepsTheLinkAndWritesItsFile)
{
    const struct
    {
        const char *name;
        std::function<fs::path(const fs::path &base, const fs::path &folder)> make; // the file
    } cases[] = {
        {"relative link into a subfolder",
         [](const fs::path &, const fs::path &here) {
             fs::create_directory(here / "sim");
             fs::create_symlink("sim/loads.cfg", here / "new_loads.txt");
             return here / "sim/loads.cfg";
         }},
        {"absolute link into another folder",
         [](const fs::path &top, const fs::path &here) {
             fs::create_directory(top / "simulator");
             fs::create_symlink(top / "simulator/new_loads.txt", here / "new_loads.txt");
             return top / "simulator/new_loads.txt";
         }},
        {"chain of two links",
         [](const fs::path &top, const fs::path &here) {
             fs::create_directory(top / "simulator");
             fs::create_symlink("../simulator/loads.cfg", here / "second");
             fs::create_symlink("second", here / "new_loads.txt");
             return top / "simulator/loads.cfg";
         }},
        {"chain of exactly the most links that are followed",
         [](const fs::path &top, const fs::path &here) {
             MakeChain(top / "chain", MaximumLinks - 1, "loads.cfg");
             fs::create_symlink(top / "chain/link1", here / "new_loads.txt");
             return top / "chain/loads.cfg";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::remove_all(base / "simulator");
        fs::remove_all(base / "chain");
        fs::create_directory(folder);
        const fs::path file = c.make(base, folder);
        WriteFile(file, earlier);
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        const fs::path linkText = fs::read_symlink(folder / "new_loads.txt");
        const std::vector<std::string> before = Entries(folder);
        const std::vector<std::string> beside = Entries(file.parent_path());
        // A temporary file that an earlier, stopped Save left beside the file.
        const fs::path stale = file.parent_path() / "new_loads.txt.~ab3de";
        WriteFile(stale, "half a loa");

        const SaveResult result = Save();
        ASSERT_TRUE(result.saved) << Describe(result);
        EXPECT_FALSE(result.reason) << Describe(result);
        EXPECT_TRUE(fs::is_symlink(folder / "new_loads.txt"));
        EXPECT_EQ(fs::read_symlink(folder / "new_loads.txt"), linkText);
        EXPECT_EQ(ReadFile(file), expected);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(Entries(folder), before);
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_EQ(Entries(file.parent_path()), beside);
    }
}

// ---- a new file's permissions ----

// A new new_loads.txt gets the permissions the user's umask leaves, as every
// file the user makes does; an earlier file keeps its own (above).
TEST_F(SaveTargetFixture, NewFileFollowsTheUmask)
{
    const struct
    {
        mode_t umask;
        fs::perms expected;
    } cases[] = {
        {022, fs::perms(0644)},
        {002, fs::perms(0664)},
        {077, fs::perms(0600)},
        {0, fs::perms(0666)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        fs::remove(folder / "new_loads.txt");
        const mode_t userMask = umask(c.umask);
        const SaveResult result = Save();
        umask(userMask);
        ASSERT_TRUE(result.saved) << Describe(result);
        EXPECT_EQ(fs::status(folder / "new_loads.txt").permissions(), c.expected);
    }
}

// ---- anything that is not a regular file is left as it is ----

struct Refusal
{
    const char *name;
    // Makes new_loads.txt (and what it leads to); false: cannot here (skipped).
    std::function<bool(const fs::path &folder)> make;
    SaveCause cause;
    fs::file_type type; // for NotAFile
    const char *path; // the link's end the reason names; "" for new_loads.txt itself
};

void MakeSocket(const fs::path &path)
{
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(listener);
}

TEST_F(SaveTargetFixture, NameThatIsNoRegularFileIsRefusedAndLeftAsItIs)
{
    const Refusal cases[] = {
        {"a directory",
         [](const fs::path &here) { return fs::create_directory(here / "new_loads.txt"); },
         SaveCause::NotAFile, fs::file_type::directory, ""},
        {"a link to a directory",
         [](const fs::path &here) {
             fs::create_directory(here / "elsewhere");
             fs::create_directory_symlink("elsewhere", here / "new_loads.txt");
             return true;
         },
         SaveCause::NotAFile, fs::file_type::directory, "elsewhere"},
        {"a named pipe",
         [](const fs::path &here) { return mkfifo((here / "new_loads.txt").c_str(), 0644) == 0; },
         SaveCause::NotAFile, fs::file_type::fifo, ""},
        {"a link to a named pipe",
         [](const fs::path &here) {
             fs::create_symlink("pipe", here / "new_loads.txt");
             return mkfifo((here / "pipe").c_str(), 0644) == 0;
         },
         SaveCause::NotAFile, fs::file_type::fifo, "pipe"},
        {"a socket",
         [](const fs::path &here) {
             MakeSocket(here / "new_loads.txt");
             return true;
         },
         SaveCause::NotAFile, fs::file_type::socket, ""},
        // Never a link to a node of the system's: a Save that wrongly followed
        // it would replace that node.
        {"a link to a device like /dev/full (a node of our own, so root only)",
         [](const fs::path &here) {
             fs::create_symlink("full", here / "new_loads.txt");
             return mknod((here / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
         },
         SaveCause::NotAFile, fs::file_type::character, "full"},
        {"a link that leads nowhere",
         [](const fs::path &here) {
             fs::create_symlink("sim/loads.cfg", here / "new_loads.txt");
             return true;
         },
         SaveCause::LinkLeadsNowhere, fs::file_type::none, "sim/loads.cfg"},
        {"a chain of one link more than are followed, to a file",
         [](const fs::path &here) {
             MakeChain(here, MaximumLinks + 1, "loads.cfg");
             WriteFile(here / "loads.cfg", "the simulator's");
             fs::rename(here / "link1", here / "new_loads.txt");
             return true;
         },
         SaveCause::TooManyLinks, fs::file_type::none, "link41"},
        {"a loop of links",
         [](const fs::path &here) {
             fs::create_symlink("other", here / "new_loads.txt");
             fs::create_symlink("new_loads.txt", here / "other");
             return true;
         },
         SaveCause::TooManyLinks, fs::file_type::none, "new_loads.txt"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directory(folder);
        if (!c.make(folder)) {
            std::printf("skipped (needs root): %s\n", c.name);
            continue;
        }
        std::map<std::string, fs::file_type> before;
        for (const auto &entry : fs::directory_iterator(folder))
            before[entry.path().filename().string()] = entry.symlink_status().type();
        const fs::path link = fs::is_symlink(folder / "new_loads.txt")
            ? fs::read_symlink(folder / "new_loads.txt")
            : fs::path();

        const SaveResult result = Save();
        EXPECT_FALSE(result.saved);
        ASSERT_TRUE(result.reason);
        EXPECT_EQ(result.reason->programFolder, folder);
        EXPECT_EQ(result.reason->step, SaveStep::FindTarget) << Describe(result);
        EXPECT_EQ(result.reason->cause, c.cause) << Describe(result);
        if (c.cause == SaveCause::NotAFile) {
            EXPECT_EQ(result.reason->type, c.type) << Describe(result);
        }
        if (c.cause == SaveCause::TooManyLinks) {
            EXPECT_EQ(result.reason->linkLimit, MaximumLinks);
        }
        if (*c.path) {
            EXPECT_TRUE(result.reason->throughLink) << Describe(result);
            EXPECT_EQ(result.reason->path, c.path) << Describe(result);
        } else {
            EXPECT_FALSE(result.reason->throughLink) << Describe(result);
        }
        std::map<std::string, fs::file_type> after;
        for (const auto &entry : fs::directory_iterator(folder))
            after[entry.path().filename().string()] = entry.symlink_status().type();
        EXPECT_EQ(after, before);
        if (!link.empty()) {
            EXPECT_EQ(fs::read_symlink(folder / "new_loads.txt"), link);
        }
        EXPECT_FALSE(fs::exists(folder / "sim"));
    }
}

// ---- what a stopped Save left, and nothing else, goes ----

TEST_F(SaveTargetFixture, RemovesExactlyTheTemporaryFilesOfAStoppedSave)
{
    WriteFile(folder / "new_loads.txt", earlier);
    const char *const stale[]
        = {"new_loads.txt.~abcde", "new_loads.txt.~00000", "new_loads.txt.~z9y8x"};
    const char *const lookAlikes[] = {
        "new_loads.txt.~abcd", // one character short
        "new_loads.txt.~abcdef", // one too many
        "new_loads.txt.~ABCDE", // not the alphabet
        "new_loads.txt.~ab-de",
        "new_loads.txt.~abcd\xE9", // a Latin-1 byte
        "new_loads.txt.abcdef", // six characters without the tilde
        "new_loads.txt.backup",     "new_loads.txt.201912",  "new_loads.txt~",
        "new_loads.txt.~abcde.txt", "xnew_loads.txt.~abcde", "New_loads.txt.~abcde",
        "loads.txt.~abcde",
    };
    for (const char *name : stale)
        WriteFile(folder / name, "station_load.0=18");
    for (const char *name : lookAlikes)
        WriteFile(folder / name, std::string("kept: ") + name);
    // The exact name, but not a file Save made: a directory with a file in
    // it, and a link to a file of the user's.
    fs::create_directory(folder / "new_loads.txt.~dir00");
    WriteFile(folder / "new_loads.txt.~dir00/inside", "inside");
    WriteFile(base / "users", "the user's");
    fs::create_symlink(base / "users", folder / "new_loads.txt.~link0");

    const SaveResult result = Save();
    ASSERT_TRUE(result.saved) << Describe(result);
    EXPECT_EQ(ReadFile(folder / "new_loads.txt"), expected);
    for (const char *name : stale)
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / name))) << name;
    for (const char *name : lookAlikes)
        EXPECT_EQ(ReadFile(folder / name), std::string("kept: ") + name) << name;
    EXPECT_EQ(ReadFile(folder / "new_loads.txt.~dir00/inside"), "inside");
    EXPECT_TRUE(fs::is_symlink(folder / "new_loads.txt.~link0"));
    EXPECT_EQ(ReadFile(base / "users"), "the user's");
    EXPECT_EQ(Entries(folder).size(), 1 + std::size(lookAlikes) + 2);
}

// A Save looks at no more than a thousand files of the temporary name, so
// that a folder full of them costs it little; the rest go at the next Saves.
TEST_F(SaveTargetFixture, LooksAtAThousandLeftOverFilesASave)
{
    const std::string alphabet(TemporaryNameAlphabet);
    for (int index = 0; index < 1200; ++index) {
        std::string name(TemporaryNamePrefix);
        for (int rest = index, place = 0; place < 5; ++place, rest /= 36)
            name += alphabet[std::size_t(rest % 36)];
        WriteFile(folder / name, "station_load.0=18");
    }
    ASSERT_TRUE(Save().saved);
    EXPECT_EQ(Entries(folder).size(), 1u + 200u);
    ASSERT_TRUE(Save().saved);
    EXPECT_EQ(Entries(folder), std::vector<std::string> {"new_loads.txt"});
}

// ---- the working directory, whatever its name has become ----

TEST_F(SaveTargetFixture, MovedFolderIsStillTheOneWrittenTo)
{
    WriteFile(folder / "new_loads.txt", earlier);
    fs::current_path(folder);
    const fs::path moved = base / "moved";
    fs::rename(folder, moved);
    // Someone else's folder, and then a link to a third one, at the old name.
    const struct
    {
        const char *name;
        std::function<void()> make;
    } atTheOldName[] = {
        {"a new folder", [&] { fs::create_directory(folder); }},
        {"a link to another folder",
         [&] {
             fs::remove_all(folder);
             fs::create_directory(base / "third");
             fs::create_directory_symlink(base / "third", folder);
         }},
    };
    for (const auto &c : atTheOldName) {
        SCOPED_TRACE(c.name);
        c.make();
        WriteFile(moved / "new_loads.txt", earlier);
        const SaveResult result = WriteLoadFile(state, seats, "250", folder);
        ASSERT_TRUE(result.saved) << Describe(result);
        EXPECT_EQ(ReadFile(moved / "new_loads.txt"), expected);
        EXPECT_TRUE(fs::is_empty(folder));
    }
    EXPECT_TRUE(fs::is_empty(base / "third"));

    // A reason names the folder by its present name.
    fs::remove(moved / "new_loads.txt");
    fs::create_directory(moved / "new_loads.txt");
    const SaveResult refused = WriteLoadFile(state, seats, "250", folder);
    EXPECT_FALSE(refused.saved);
    ASSERT_TRUE(refused.reason);
    EXPECT_EQ(refused.reason->programFolder, moved);
}

TEST_F(SaveTargetFixture, FolderNameThatIsNoUtf8)
{
    // "café" in Latin-1: the e with acute accent is the single byte E9.
    const fs::path latin1 = base / "caf\xE9";
    fs::create_directory(latin1);
    fs::current_path(latin1);
    const SaveResult result = WriteLoadFile(state, seats, "250", latin1);
    ASSERT_TRUE(result.saved) << Describe(result);
    EXPECT_EQ(ReadFile(latin1 / "new_loads.txt"), expected);

    // A reason keeps the name's own bytes; the window shows it with a
    // replacement character, never an empty one.
    fs::remove(latin1 / "new_loads.txt");
    fs::create_directory(latin1 / "new_loads.txt");
    const SaveResult refused = WriteLoadFile(state, seats, "250", latin1);
    EXPECT_FALSE(refused.saved);
    ASSERT_TRUE(refused.reason);
    EXPECT_EQ(refused.reason->programFolder.native(), latin1.native());
}

// ---- a folder shared with another user ----

// Two users without accounts: the files carry their ids, and the Save runs in
// a child that has become the first (or stays root).
constexpr uid_t Saver = 4301;
constexpr uid_t OtherUser = 4302;

void Own(const fs::path &path, uid_t user)
{
    ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
}

void MakeFile(const fs::path &path, const std::string &bytes, uid_t user, mode_t mode)
{
    WriteFile(path, bytes);
    Own(path, user);
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void MakeLink(const fs::path &to, const fs::path &at, uid_t user)
{
    fs::create_symlink(to, at);
    Own(at, user);
}

// What the child reports of its Save.
struct SharedSave
{
    bool saved = false;
    int step = -1;
    int cause = -1;
    bool throughLink = false;
    std::string path;
};

// One Save in `folder` as `saver`, in a child process.
SharedSave SaveAs(uid_t saver, const fs::path &folder, LoadingState state,
                  const std::array<SeatColor, SeatCount> &seats)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(saver, saver, saver) != 0
            || setresuid(saver, saver, saver) != 0 || chdir(folder.c_str()) != 0)
            _exit(2);
        const SaveResult result = WriteLoadFile(state, seats, "250", folder);
        std::ostringstream report;
        report << result.saved << ' ' << (result.reason ? int(result.reason->step) : -1) << ' '
               << (result.reason ? int(result.reason->cause) : -1) << ' '
               << (result.reason && result.reason->throughLink) << ' '
               << (result.reason ? result.reason->path.string() : std::string());
        const std::string text = report.str();
        const bool written = write(pipeEnds[1], text.data(), text.size()) == ssize_t(text.size());
        _exit(written ? 0 : 3);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    SharedSave save;
    std::istringstream read(text);
    read >> save.saved >> save.step >> save.cause >> save.throughLink;
    read.get();
    std::getline(read, save.path);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        save.step = -2;
    return save;
}

struct SharedCase
{
    const char *name;
    uid_t saver; // Saver, or root
    mode_t folderMode; // of the program's folder, owned by root unless `folderOwner` says
    uid_t folderOwner;
    // Makes new_loads.txt and what it leads to, beside `home`: the saver's own
    // folder with its .profile.
    std::function<void(const fs::path &shared, const fs::path &home)> make;
    bool saved;
    SaveStep step; // when not saved
    SaveCause cause;
    bool throughLink;
    const char *path; // the link the reason names, relative to the program's folder
    const char *written; // the file that gets the loading, relative to `base`
};

// Files of the temporary name: two of another user's, one of the saver's own.
void MakeLeftOvers(const fs::path &shared, const fs::path &)
{
    for (const char *name : {"new_loads.txt.~other", "new_loads.txt.~abcde"})
        MakeFile(shared / name, "the other user's", OtherUser, 0666);
    MakeFile(shared / "new_loads.txt.~mine0", "station_load.0=18", Saver, 0644);
}

TEST_F(SaveTargetFixture, SharedFolderFollowsNoLinkOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the files of two users, and a Save as one of them";
    const std::string profile = "# the saver's own profile\n";
    const SharedCase cases[] = {
        {"another user's link to a file of the saver's (sticky folder)", Saver, 01777, 0,
         [](const fs::path &shared, const fs::path &home) {
             MakeLink(home / ".profile", shared / "new_loads.txt", OtherUser);
         },
         false, SaveStep::FindTarget, SaveCause::LinkOfAnotherUser, false, "new_loads.txt", ""},
        {"another user's link to a file of the saver's (folder without the sticky bit)", Saver,
         0777, 0,
         [](const fs::path &shared, const fs::path &home) {
             MakeLink(home / ".profile", shared / "new_loads.txt", OtherUser);
         },
         false, SaveStep::FindTarget, SaveCause::LinkOfAnotherUser, false, "new_loads.txt", ""},
        {"a chain through another user's link", Saver, 0777, 0,
         [](const fs::path &shared, const fs::path &home) {
             MakeLink("relay", shared / "new_loads.txt", Saver);
             MakeLink(home / ".profile", shared / "relay", OtherUser);
         },
         false, SaveStep::FindTarget, SaveCause::LinkOfAnotherUser, true, "relay", ""},
        {"a folder on the way that is another user's link", Saver, 01777, 0,
         [](const fs::path &shared, const fs::path &home) {
             MakeLink("sim/.profile", shared / "new_loads.txt", Saver);
             MakeLink(home, shared / "sim", OtherUser);
         },
         false, SaveStep::FindTarget, SaveCause::LinkOfAnotherUser, true, "sim", ""},
        {"the saver's own link, still followed", Saver, 01777, 0,
         [](const fs::path &shared, const fs::path &home) {
             MakeFile(home / "loads.cfg", "earlier", Saver, 0644);
             MakeLink("relay", shared / "new_loads.txt", Saver);
             MakeLink(home / "loads.cfg", shared / "relay", Saver);
         },
         true, SaveStep::Compose, SaveCause::SystemError, false, "", "home/loads.cfg"},
        {"a link of the system's (root), followed", Saver, 01777, 0,
         [](const fs::path &shared, const fs::path &home) {
             MakeFile(home / "loads.cfg", "earlier", Saver, 0644);
             MakeLink(home / "loads.cfg", shared / "new_loads.txt", 0);
         },
         true, SaveStep::Compose, SaveCause::SystemError, false, "", "home/loads.cfg"},
        {"another user's left-over temporary files are left alone (sticky folder)", Saver, 01777, 0,
         MakeLeftOvers, true, SaveStep::Compose, SaveCause::SystemError, false, "",
         "shared/new_loads.txt"},
        // Here the folder would let them go.
        {"another user's left-over temporary files are left alone (folder without the sticky "
         "bit)",
         Saver, 0777, 0, MakeLeftOvers, true, SaveStep::Compose, SaveCause::SystemError, false, "",
         "shared/new_loads.txt"},
        {"another user's file in a folder the saver may not write", Saver, 0755, OtherUser,
         [](const fs::path &shared, const fs::path &) {
             MakeFile(shared / "new_loads.txt", "the other user's", OtherUser, 0644);
         },
         false, SaveStep::CheckEarlierFile, SaveCause::FileOfAnotherUser, false, "new_loads.txt",
         ""},
        {"another user's file that anyone may write, in a shared sticky folder", Saver, 01777, 0,
         [](const fs::path &shared, const fs::path &) {
             MakeFile(shared / "new_loads.txt", "the other user's", OtherUser, 0666);
         },
         false, SaveStep::Replace, SaveCause::FileOfAnotherUser, false, "new_loads.txt", ""},
        // Root follows no other user's link either: the file would be root's.
        {"another user's link, Save run by root", 0, 01777, 0,
         [](const fs::path &shared, const fs::path &home) {
             MakeLink(home / ".profile", shared / "new_loads.txt", OtherUser);
         },
         false, SaveStep::FindTarget, SaveCause::LinkOfAnotherUser, false, "new_loads.txt", ""},
    };
    for (const SharedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path shared = base / "shared";
        const fs::path home = base / "home";
        fs::remove_all(shared);
        fs::remove_all(home);
        fs::create_directory(shared);
        fs::create_directory(home);
        Own(home, Saver);
        ASSERT_EQ(chmod(home.c_str(), 0700), 0);
        MakeFile(home / ".profile", profile, Saver, 0600);
        // Beside the profile, a file of the temporary name that is no Save's.
        MakeFile(home / "new_loads.txt.~abcde", "the saver's own", Saver, 0600);
        c.make(shared, home);
        Own(shared, c.folderOwner);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(chmod(base.c_str(), 0755), 0);
        std::map<std::string, std::string> before;
        std::set<fs::path> saversTemporaries; // of the temporary name, the saver's own
        for (const fs::path &folderHere : {shared, home}) {
            for (const auto &entry : fs::directory_iterator(folderHere)) {
                struct stat status;
                if (entry.is_symlink() || lstat(entry.path().c_str(), &status) != 0)
                    continue;
                before[entry.path().string()] = ReadFile(entry.path());
                if (entry.path().filename().string().starts_with(TemporaryNamePrefix)
                    && status.st_uid == Saver)
                    saversTemporaries.insert(entry.path());
            }
        }

        const SharedSave result = SaveAs(c.saver, shared, state, seats);
        ASSERT_NE(result.step, -2) << "the child could not become the saver";
        EXPECT_EQ(result.saved, c.saved);
        EXPECT_EQ(ReadFile(home / ".profile"), profile);
        std::map<std::string, std::string> after;
        for (const fs::path &folderHere : {shared, home})
            for (const auto &entry : fs::directory_iterator(folderHere))
                if (!entry.is_symlink())
                    after[entry.path().string()] = ReadFile(entry.path());
        if (!c.saved) {
            EXPECT_EQ(result.step, int(c.step));
            EXPECT_EQ(result.cause, int(c.cause));
            EXPECT_EQ(result.throughLink, c.throughLink);
            EXPECT_EQ(result.path, c.path);
            EXPECT_EQ(after, before); // nothing written, nothing removed
            continue;
        }
        EXPECT_EQ(ReadFile(base / c.written), expected);
        before[(base / c.written).string()] = expected;
        // The saver's own files of the temporary name beside the file written
        // count as a stopped Save's and go; another user's stay.
        const fs::path writtenIn = (base / c.written).parent_path();
        for (const fs::path &path : saversTemporaries)
            if (path.parent_path() == writtenIn)
                before.erase(path.string());
        EXPECT_EQ(after, before);
    }
    // The folders were made by root; the fixture removes them.
}

} // namespace
