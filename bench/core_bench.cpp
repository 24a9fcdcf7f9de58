// What the loader's core costs per call: the weight refresh that Timer1 runs
// ten times a second, in range and out of it, a seat click, the composition
// of the largest file Save can write, and a whole Save in a shared folder full
// of another user's files of the temporary name.
#include "model/loadingstate.h"
#include "output/loadfile.h"
#include "output/stationlist.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvelle;

namespace {

// Refreshes with the same boxes, once checked to show a weight or not.
void RefreshLoop(benchmark::State &run, const RefreshInputs &inputs, bool shows)
{
    LoadingState state;
    LoadState(state, StartCrewText);
    if (RefreshWeight(state, inputs).weight.has_value() != shows) {
        run.SkipWithError(shows ? "the boxes gave no weight" : "the boxes gave a weight");
        return;
    }
    for (auto _ : run) {
        RefreshResult result = RefreshWeight(state, inputs);
        benchmark::DoNotOptimize(result);
    }
}

// One refresh with the boxes as the loader window opens; the argument is the
// "Include Fuel" switch, which adds one term to the sum.
void RefreshWeightAtStart(benchmark::State &run)
{
    RefreshLoop(run, {StartCrewText, StartCargoText, StartFuelText, run.range(0) != 0}, true);
}
BENCHMARK(RefreshWeightAtStart)->ArgName("includeFuel")->Arg(0)->Arg(1);

// One refresh while the weight is out of range, as it is at every tick while
// an entry one digit too long lasts: argument 0 is a cargo entry whose own
// weight does not fit (148640 kg), 1 a cargo that fits and takes the sum past
// 32767 lbs (10000 kg).
void RefreshWeightOutOfRange(benchmark::State &run)
{
    const std::string_view cargo = run.range(0) == 0 ? "148640" : "10000";
    RefreshLoop(run, {StartCrewText, cargo, StartFuelText, false}, false);
}
BENCHMARK(RefreshWeightOutOfRange)->ArgName("sum")->Arg(0)->Arg(1);

// A seat clicked twice per iteration, occupied then empty again, so that every
// iteration starts from the same state. The whole result is kept from the
// optimiser: kept alone, the 3-byte SeatColor went through a register in
// DoNotOptimize (benchmark 1.7, GCC 12) and came back as another colour.
void ToggleSeatTwice(benchmark::State &run)
{
    LoadingState state;
    LoadState(state, StartCrewText);
    SeatColor seat = EmptySeatColor;
    for (auto _ : run) {
        SeatToggle toggle = ToggleSeat(state, seat, StartPassengerText);
        benchmark::DoNotOptimize(toggle);
        toggle = ToggleSeat(state, toggle.color, StartPassengerText);
        benchmark::DoNotOptimize(toggle);
        seat = toggle.color;
    }
    if (seat != EmptySeatColor || state.PassengerCount != 0)
        run.SkipWithError("the seat did not come back empty");
}
BENCHMARK(ToggleSeatTwice);

// The longest file: every seat occupied, 23 lines.
void ComposeFullLoadFile(benchmark::State &run)
{
    LoadingState state;
    LoadState(state, StartCrewText);
    std::array<SeatColor, SeatCount> seats;
    seats.fill(EmptySeatColor);
    for (SeatColor &seat : seats)
        seat = ToggleSeat(state, seat, StartPassengerText).color;
    if (ComposeLoadFile(state, seats, StartCargoText).stationIndex != 23) {
        run.SkipWithError("the full loading did not give 23 lines");
        return;
    }
    for (auto _ : run) {
        LoadFileContent content = ComposeLoadFile(state, seats, StartCargoText);
        benchmark::DoNotOptimize(content);
    }
    run.SetItemsProcessed(run.iterations() * 23);
}
BENCHMARK(ComposeFullLoadFile);

// One Save, as the user 4301, in a shared folder (mode 1777, as /tmp) that
// holds `count` files of the temporary name of the user 4302: the clean-up of
// left-over files must leave them, and cost the Save next to nothing. Root
// makes the files and the Save then runs with the saver's ids.
void SaveBesideOtherUsersTemporaryFiles(benchmark::State &run)
{
    constexpr uid_t Saver = 4301;
    constexpr uid_t OtherUser = 4302;
    if (::geteuid() != 0) {
        run.SkipWithError("needs root: the files of another user");
        return;
    }
    const char *temporary = std::getenv("TMPDIR");
    std::string folder
        = std::string(temporary && *temporary ? temporary : "/tmp") + "/tarvelle-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr || ::chmod(folder.c_str(), 01777) != 0) {
        run.SkipWithError("cannot make the shared folder");
        return;
    }
    for (long index = 0; index < run.range(0); ++index) {
        std::string name(TemporaryNamePrefix);
        for (long rest = index, place = 0; place < long(TemporaryNameRandomCharacters); ++place) {
            name += TemporaryNameAlphabet[std::size_t(rest % 36)];
            rest /= 36;
        }
        const int file = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (file >= 0) {
            [[maybe_unused]] const int owned = ::fchown(file, OtherUser, OtherUser);
            ::close(file);
        }
    }
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    LoadingState state;
    LoadState(state, StartCrewText);
    std::array<SeatColor, SeatCount> seats;
    seats.fill(EmptySeatColor);
    seats[0] = ToggleSeat(state, seats[0], StartPassengerText).color;
    if (::setegid(Saver) == 0 && ::seteuid(Saver) == 0) {
        for (auto _ : run) {
            if (!WriteLoadFile(state, seats, StartCargoText, folder).saved) {
                run.SkipWithError("the Save failed");
                break;
            }
        }
    } else {
        run.SkipWithError("cannot take the saver's ids");
    }
    [[maybe_unused]] const int root = ::seteuid(0) + ::setegid(0);
    std::filesystem::current_path(start);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(SaveBesideOtherUsersTemporaryFiles)
    ->ArgName("files")
    ->Arg(0)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
