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
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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
        seats[0] = ToggleSeat(state, seats[0], "84");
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
        ASSERT_TRUE(result.saved) << result.message;
        EXPECT_EQ(result.message, "");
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
        const mode_t earlier = umask(c.umask);
        const SaveResult result = Save();
        umask(earlier);
        ASSERT_TRUE(result.saved) << result.message;
        EXPECT_EQ(fs::status(folder / "new_loads.txt").permissions(), c.expected);
    }
}

// ---- anything that is not a regular file is left as it is ----

struct Refusal
{
    const char *name;
    // Makes new_loads.txt (and what it leads to); false: cannot here (skipped).
    std::function<bool(const fs::path &folder)> make;
    const char *mustSay;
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
         "it is a directory, not a file; nothing was replaced"},
        {"a link to a directory",
         [](const fs::path &here) {
             fs::create_directory(here / "elsewhere");
             fs::create_directory_symlink("elsewhere", here / "new_loads.txt");
             return true;
         },
         "which is a directory, not a file"},
        {"a named pipe",
         [](const fs::path &here) { return mkfifo((here / "new_loads.txt").c_str(), 0644) == 0; },
         "it is a named pipe, not a file"},
        {"a link to a named pipe",
         [](const fs::path &here) {
             fs::create_symlink("pipe", here / "new_loads.txt");
             return mkfifo((here / "pipe").c_str(), 0644) == 0;
         },
         "is a link to pipe, which is a named pipe, not a file"},
        {"a socket",
         [](const fs::path &here) {
             MakeSocket(here / "new_loads.txt");
             return true;
         },
         "it is a socket, not a file"},
        // Never a link to a node of the system's: a Save that wrongly followed
        // it would replace that node.
        {"a link to a device like /dev/full (a node of our own, so root only)",
         [](const fs::path &here) {
             fs::create_symlink("full", here / "new_loads.txt");
             return mknod((here / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
         },
         "is a link to full, which is a device, not a file; nothing was replaced"},
        {"a link that leads nowhere",
         [](const fs::path &here) {
             fs::create_symlink("sim/loads.cfg", here / "new_loads.txt");
             return true;
         },
         "is a link to sim/loads.cfg, which does not exist; nothing was written"},
        {"a chain of one link more than are followed, to a file",
         [](const fs::path &here) {
             MakeChain(here, MaximumLinks + 1, "loads.cfg");
             WriteFile(here / "loads.cfg", "the simulator's");
             fs::rename(here / "link1", here / "new_loads.txt");
             return true;
         },
         "a chain of more than 40 links; nothing was replaced"},
        {"a loop of links",
         [](const fs::path &here) {
             fs::create_symlink("other", here / "new_loads.txt");
             fs::create_symlink("new_loads.txt", here / "other");
             return true;
         },
         "a chain of more than 40 links"},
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
        EXPECT_EQ(result.message.rfind("Could not save " + (folder / "new_loads.txt").string(), 0),
                  0u)
            << result.message;
        EXPECT_NE(result.message.find(c.mustSay), std::string::npos) << result.message;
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
    ASSERT_TRUE(result.saved) << result.message;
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
        ASSERT_TRUE(result.saved) << result.message;
        EXPECT_EQ(ReadFile(moved / "new_loads.txt"), expected);
        EXPECT_TRUE(fs::is_empty(folder));
    }
    EXPECT_TRUE(fs::is_empty(base / "third"));

    // A message names the folder by its present name.
    fs::remove(moved / "new_loads.txt");
    fs::create_directory(moved / "new_loads.txt");
    const SaveResult refused = WriteLoadFile(state, seats, "250", folder);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.message.rfind("Could not save " + (moved / "new_loads.txt").string(), 0), 0u)
        << refused.message;
}

TEST_F(SaveTargetFixture, FolderNameThatIsNoUtf8)
{
    // "café" in Latin-1: the e with acute accent is the single byte E9.
    const fs::path latin1 = base / "caf\xE9";
    fs::create_directory(latin1);
    fs::current_path(latin1);
    const SaveResult result = WriteLoadFile(state, seats, "250", latin1);
    ASSERT_TRUE(result.saved) << result.message;
    EXPECT_EQ(ReadFile(latin1 / "new_loads.txt"), expected);

    // A message shows the name with a replacement character, never an empty one.
    fs::remove(latin1 / "new_loads.txt");
    fs::create_directory(latin1 / "new_loads.txt");
    const SaveResult refused = WriteLoadFile(state, seats, "250", latin1);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.message.rfind(
                  "Could not save " + base.string() + "/caf\xEF\xBF\xBD/new_loads.txt: ", 0),
              0u)
        << refused.message;
}

} // namespace
