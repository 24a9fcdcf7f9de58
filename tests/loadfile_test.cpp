/*
 * Checks the text composed for the loads file and the way a save puts it on disk. The tests toggle
 * seats by button name on a loading state, then compare the composed bytes, or the folder after a
 * save, with exact expectations. The state and the seat colours are shared by the helpers and must
 * change together, because the colours decide which seats get a line. The save tests start from an
 * earlier file, so a failed save can be told from one that damaged or replaced it. Some faults
 * need Linux, and one also needs the right to mount a file system.
 */
#include "files.h"
#include "linuxfaults.h"
#include "output/loadfile.h"
#include "output/platform.h"
#include "scratchfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace tarvelle;
using namespace tarvelle::testsupport;

namespace {

// Searches only the first SeatCount entries of StationList, so the result also indexes the seats
// array. The match is exact, including case: "clk3B" is found where "clk3b" would throw.
std::size_t seatIndex(std::string_view button)
{
    for (std::size_t entry = 0; entry < SeatCount; ++entry)
        if (StationList[entry].seatButton == button)
            return entry;
    throw std::logic_error("no such seat button");
}

// Holds a loading state at its start weights and one colour per seat, as the window would.
class LoadFileFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        LoadState(state, StartCrewText);
        seats.fill(EmptySeatColor);
    }

    // Toggles rather than sets: a button whose seat is already occupied empties it, which
    // ReplacesTheWholeFile relies on. Each toggle also passes the passenger text on, so the text
    // of the last call decides the passenger weight.
    void occupy(std::initializer_list<std::string_view> buttons,
                std::string_view passengerText = "84")
    {
        for (std::string_view button : buttons) {
            const std::size_t seat = seatIndex(button);
            seats[seat] = ToggleSeat(state, seats[seat], passengerText).color;
        }
    }

    std::string compose(std::string_view cargo = "")
    {
        return ComposeLoadFile(state, seats, cargo).bytes;
    }

    // Splits at each CR LF and drops the pair. Text left after the last pair would not appear in
    // the result, so the check on start reports it instead.
    std::vector<std::string> lines(std::string_view cargo = "")
    {
        std::vector<std::string> result;
        const std::string bytes = compose(cargo);
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            result.push_back(bytes.substr(start, end - start));
        EXPECT_EQ(start, bytes.size()) << "text after the last line end";
        return result;
    }

    LoadingState state;
    std::array<SeatColor, SeatCount> seats;
};

TEST_F(LoadFileFixture, ExampleLoadingGivesTheReferenceFileByteForByte)
{
    occupy({"clk1a", "clk1b", "clk2b", "clk5a", "clk9b", "clk9c", "clkFA"});
    const std::string expected = ReadFile(TARVELLE_TEST_DATA "/example_loads.txt");
    // Checked before the content so that a damaged reference file shows as such: with bare LF line
    // ends its ten lines would come to 589 bytes.
    ASSERT_EQ(expected.size(), 599u);
    const LoadFileContent content = ComposeLoadFile(state, seats, "250");
    EXPECT_EQ(content.bytes, expected);
    // Seven seats, two crew members and the cargo bay make ten stations, numbered 0 to 9, so the
    // index ends one past the last number written.
    EXPECT_EQ(content.stationIndex, 10);
    // 250 kg is 551.16 lbs, rounded to 551.
    EXPECT_EQ(content.cargoWeight, 551);
}

// With no seat taken the numbering starts at the captain, and the cargo bay is written even at
// zero weight.
TEST_F(LoadFileFixture, NoSeatGivesTheThreeFixedStations)
{
    EXPECT_EQ(compose(),
              "station_load.0=179.000, 27.000, -2.250, 1.750 // Captain\r\n"
              "station_load.1=179.000, 27.000, 2.250, 1.750 // First Officer\r\n"
              "station_load.2=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n");
}

// Every seat taken at the start weights: each station's text once, written
// out by hand in the fixture, so that a wrong character in StationList shows.
TEST_F(LoadFileFixture, AllSeatsGiveTwentyThreeLinesInStationOrder)
{
    for (const char *button :
         {"clk1a", "clk1b", "clk2a", "clk2b", "clk3a", "clk3B", "clk4a", "clk4b", "clk5a", "clk5b",
          "clk6A", "clk6B", "clk7a", "clk7b", "clk8a", "clk8b", "clk9a", "clk9b", "clk9c", "clkFA"})
        occupy({button});
    const std::string expected = ReadFile(TARVELLE_TEST_DATA "/all_seats_loads.txt");
    ASSERT_EQ(expected.size(), 1357u);
    // Twenty seats, two crew members and the cargo bay.
    EXPECT_EQ(lines().size(), 23u);
    EXPECT_EQ(compose(), expected);
}

// The attendant's seat is toggled like a passenger's, yet its line carries the crew's 179 lbs and
// not the 185 lbs of an 84 kg passenger. It comes before the captain, which moves the crew and
// cargo numbers up by one.
TEST_F(LoadFileFixture, OnlyTheFlightAttendantTakesNumberZeroWithTheCrewWeight)
{
    occupy({"clkFA"});
    const auto written = lines();
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0], "station_load.0=179.000, 24.500, -2.250, 1.750 // Flight Attendant");
    EXPECT_TRUE(written[1].starts_with("station_load.1=179.000")
                && written[1].ends_with("Captain"));
    EXPECT_TRUE(written[3].starts_with("station_load.3=0.000") && written[3].ends_with("Bay"));
}

TEST_F(LoadFileFixture, CargoTexts)
{
    // An empty text counts as zero and text after the number is ignored. 14863 kg is the largest
    // whole number that fits: it rounds to 32767 lbs. A negative cargo is written with its sign,
    // -100 kg as -220 lbs.
    const struct
    {
        const char *cargo;
        const char *line;
    } cases[] = {
        {"", "station_load.2=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay"},
        {"250 kg", "station_load.2=551.000, -32.500, -2.250, 1.750 // Aft Cargo Bay"},
        {"14863", "station_load.2=32767.000, -32.500, -2.250, 1.750 // Aft Cargo Bay"},
        {"-100", "station_load.2=-220.000, -32.500, -2.250, 1.750 // Aft Cargo Bay"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lines(c.cargo).back(), c.line) << c.cargo;
}

TEST_F(LoadFileFixture, SeatLinesCarryTheWeightOfTheLastToggle)
{
    // -10 kg is -22.05 lbs, written as -22. The numbers follow the occupied seats without gaps, so
    // seat 3B gets 1 although empty seats lie between it and 1A.
    occupy({"clk1a", "clk3B"}, "-10");
    const auto written = lines();
    EXPECT_EQ(written[0], "station_load.0=-22.000, 20.250, 2.250, 1.750 // Seat 1A");
    EXPECT_EQ(written[1], "station_load.1=-22.000, 11.250, -2.250, 1.750 // Seat 3B");
}

TEST_F(LoadFileFixture, OnlyTheExactOccupiedColourCounts)
{
    // The colours are set directly, without ToggleSeat, to values one step off in a single
    // channel. Both seats count as empty, which leaves the three fixed lines.
    seats[0] = SeatColor {0, 254, 0};
    seats[1] = SeatColor {0, 255, 1};
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(LoadFileFixture, RefusesWeightsOutOfRange)
{
    // 14864 kg is about 32770 lbs, just past 32767.
    EXPECT_THROW(compose("14864"), OverflowError);
    // 20000 kg is about 44092 lbs. A refused crew text leaves the last good weight, 179, in the
    // state and sets CrewWeightOutOfRange, so composing has to refuse although the stored weight
    // itself fits. The cargo is empty here, so the crew alone causes the throw.
    ChangeCrewWeight(state, "20000");
    EXPECT_THROW(compose(), OverflowError);
}

// Saves into a fresh program directory that already holds an earlier file.
class SaveFixture : public LoadFileFixture
{
protected:
    void SetUp() override
    {
        // The base sets up the state and the colours, which every save here needs.
        LoadFileFixture::SetUp();
        target = folder + "/new_loads.txt";
        // Binary mode keeps the CR LF as written; in text mode Windows would add a second CR and
        // the later comparison with earlier would fail.
        std::ofstream(target, std::ios::binary) << earlier;
    }

    // Save writes in the working directory, which the loader window makes the
    // program's folder.
    SaveResult save(std::string_view cargo = "")
    {
        std::filesystem::current_path(folder);
        return WriteLoadFile(state, seats, cargo, folder);
    }

    // The reason names the program's folder, and the earlier file is whole.
    void expectEarlierFileKept(const SaveResult &result)
    {
        EXPECT_FALSE(result.saved);
        ASSERT_TRUE(result.reason);
        EXPECT_EQ(result.reason->programFolder, std::filesystem::path(folder));
        EXPECT_TRUE(result.reason->earlierFileKept || result.reason->step == SaveStep::Compose)
            << Describe(result);
        EXPECT_EQ(ReadFile(target), earlier);
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden),
                  QStringList {"new_loads.txt"});
    }

    void TearDown() override { EXPECT_EQ(directory.remove(), ""); }

    // Declared before folder, whose initialiser reads its path; members are initialised in the
    // order of declaration.
    ScratchFolder directory {"tarvelle-save-"};
    std::string folder = directory.path().string();
    std::string target;
    const std::string earlier = "station_load.0=1.000, earlier file\r\n";
};

TEST_F(SaveFixture, ReplacesTheWholeFile)
{
    occupy({"clk1a", "clk1b", "clk2a"});
    ASSERT_TRUE(save("250").saved);
    EXPECT_EQ(ReadFile(target), compose("250"));
    // Three seats and the three fixed stations; after two seats are emptied below, one seat and
    // three stations give 4.
    EXPECT_EQ(state.StationIndex, 6);
    EXPECT_EQ(state.CargoWeight, 551);

    // A shorter second Save leaves nothing of the first.
    occupy({"clk1b", "clk2a"});
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(ReadFile(target), compose());
    EXPECT_EQ(state.StationIndex, 4);
}

// The temporary files of Saves under way, in this loader or others, are held
// and stay while this Save runs; one that no Save holds, left by a Save that
// was stopped, is removed.
TEST_F(SaveFixture, LeavesTheFilesOfSavesUnderWay)
{
    const std::filesystem::path here(folder);
    const std::filesystem::path stale = here / "new_loads.txt.~stal0";
    platform::NewFile renamed;
    platform::NewFile stopped;
    // Both files are created before the save and stay open through it, which is what marks them as
    // held. Create and Write give a value that tests true on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(renamed.Create(here / "new_loads.txt.~held0"));
    ASSERT_FALSE(renamed.Write("station_load.0=185.000"));
    ASSERT_FALSE(stopped.Create(here / "new_loads.txt.~held1"));
    ASSERT_FALSE(stopped.Write("station_load.0=179"));
    // Written and closed at once, so nothing holds it when the save runs.
    WriteFile(stale, "station_load.0=18");
    occupy({"clk1a"});
    const SaveResult result = save("250");
    ASSERT_TRUE(result.saved) << Describe(result);
    EXPECT_FALSE(result.reason) << Describe(result);
    EXPECT_EQ(ReadFile(target), compose("250"));
    EXPECT_FALSE(std::filesystem::exists(stale));

    // One goes on to its rename as if nothing happened; the other, closed
    // without one, is still there (nothing asked for its removal meanwhile)
    // until the next Save, for which it is a stopped Save's.
    EXPECT_FALSE(renamed.RenameOver(target));
    EXPECT_FALSE(renamed.Close());
    EXPECT_EQ(ReadFile(target), "station_load.0=185.000");
    EXPECT_FALSE(stopped.Close());
    EXPECT_EQ(ReadFile(here / "new_loads.txt.~held1"), "station_load.0=179");
    ASSERT_TRUE(save("250").saved);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden),
              QStringList {"new_loads.txt"});
}

TEST_F(SaveFixture, CargoOutOfRangeKeepsTheEarlierFile)
{
    occupy({"clk1a"});
    const SaveResult result = save("14864");
    expectEarlierFileKept(result);
    // The ASSERT inside expectEarlierFileKept returns only from that helper, so the reason is
    // tested again before it is dereferenced here.
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->step, SaveStep::Compose);
    EXPECT_EQ(result.reason->cause, SaveCause::CargoWeightOutOfRange);
}

TEST_F(SaveFixture, CrewOutOfRangeKeepsTheEarlierFile)
{
    // -15000 kg is about -33069 lbs, below -32768.
    ChangeCrewWeight(state, "-15000");
    const SaveResult result = save();
    expectEarlierFileKept(result);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->step, SaveStep::Compose);
    EXPECT_EQ(result.reason->cause, SaveCause::CrewWeightOutOfRange);
}

TEST_F(SaveFixture, FileSizeLimitKeepsTheEarlierFile)
{
    TARVELLE_GTEST_NEEDS_LINUX();
    // A write past RLIMIT_FSIZE fails like a full disk does, also for root.
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.active()) << limit.error();
    occupy({"clk1a", "clk1b", "clk2a", "clk2b"});
    const SaveResult result = save();
    // Lifted before the checks, so that nothing they or the test runner write falls under the
    // limit.
    ASSERT_TRUE(limit.lift());
    expectEarlierFileKept(result);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->step, SaveStep::Write) << Describe(result);
    EXPECT_EQ(result.reason->cause, SaveCause::SystemError) << Describe(result);
    EXPECT_EQ(result.reason->error.code, EFBIG) << Describe(result);
}

TEST_F(SaveFixture, TargetThatIsADirectoryIsLeftAlone)
{
    // The earlier file has to go first, since a directory cannot be made under a name that a file
    // holds.
    QFile::remove(QString::fromStdString(target));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target)));
    const SaveResult result = save();
    EXPECT_FALSE(result.saved);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->programFolder, std::filesystem::path(folder));
    EXPECT_EQ(result.reason->step, SaveStep::FindTarget);
    EXPECT_EQ(result.reason->cause, SaveCause::NotAFile);
    EXPECT_EQ(result.reason->type, std::filesystem::file_type::directory);
    EXPECT_FALSE(result.reason->throughLink);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(target)).isDir());
    // QDir::Files leaves directories out, so zero means that no temporary file was left beside the
    // target.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(SaveFixture, MissingDirectoryIsReported)
{
    // Windows does not remove a folder that is a working directory.
    TARVELLE_GTEST_NEEDS_LINUX();
    // The working directory removed while the loader is open.
    folder += "/gone";
    target = folder + "/new_loads.txt";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::filesystem::current_path(folder);
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(folder)));
    // Called directly because save() first enters the folder, and current_path throws for one that
    // no longer exists.
    const SaveResult result = WriteLoadFile(state, seats, "", folder);
    EXPECT_FALSE(result.saved);
    ASSERT_TRUE(result.reason);
    // The folder by the name it had, since the system no longer tells one.
    EXPECT_EQ(result.reason->programFolder, std::filesystem::path(folder));
    EXPECT_EQ(result.reason->step, SaveStep::CreateTemporary) << Describe(result);
    EXPECT_EQ(result.reason->cause, SaveCause::FolderRemoved) << Describe(result);
    EXPECT_EQ(result.reason->kind, platform::ErrorKind::NotFound) << Describe(result);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
}

TEST_F(SaveFixture, FullFileSystemKeepsTheEarlierFile)
{
    // A tiny tmpfs that the earlier file and a little more fill up.
    TARVELLE_GTEST_NEEDS_LINUX();
    const std::string mountPoint = folder + "/full";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mountPoint)));
    // The mount object must outlive the checks below, which read files inside it; it ends with the
    // test body, before TearDown removes the scratch folder.
    const TmpfsMount mount(mountPoint, "size=8k");
    if (!mount.mounted())
        GTEST_SKIP() << "needs root and a mountable tmpfs: " << mount.error();
    folder = mountPoint;
    target = folder + "/new_loads.txt";
    std::ofstream(target, std::ios::binary) << earlier;
    {
        std::ofstream filler(folder + "/.filler", std::ios::binary);
        const std::string block(512, 'x');
        // Flushing after each block sends it to the file system at once, so the loop stops at the
        // first block that no longer fits.
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    const long fillerSize = long(QFileInfo(QString::fromStdString(folder + "/.filler")).size());
    for (const Station &station : StationList)
        if (!station.seatButton.empty())
            occupy({station.seatButton});
    const SaveResult result = save();
    EXPECT_FALSE(result.saved);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->programFolder, std::filesystem::path(folder));
    EXPECT_EQ(result.reason->step, SaveStep::Write) << Describe(result);
    EXPECT_EQ(result.reason->cause, SaveCause::SystemError) << Describe(result);
    EXPECT_EQ(result.reason->error.code, ENOSPC) << Describe(result);
    // Checked here and not through expectEarlierFileKept, whose listing allows the loads file
    // alone and would fail on .filler.
    EXPECT_EQ(ReadFile(target), earlier);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden),
              (QStringList {".filler", "new_loads.txt"}));
    EXPECT_GT(fillerSize, 0);
}

} // namespace
