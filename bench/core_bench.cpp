// What the loader's core costs per call: the weight refresh that Timer1 runs
// ten times a second, in range and out of it, a seat click, and the
// composition of the largest file Save can write.
#include "model/loadingstate.h"
#include "output/stationlist.h"

#include <benchmark/benchmark.h>

#include <array>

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

} // namespace

BENCHMARK_MAIN();
