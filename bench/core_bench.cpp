// What the loader's core costs per call: the weight refresh that Timer1 runs
// ten times a second, a seat click, and the composition of the largest file
// Save can write.
#include "model/loadingstate.h"
#include "output/stationlist.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace tarvelle;

namespace {

// One refresh with the boxes as the loader window opens; the argument is the
// "Include Fuel" switch, which adds one checked addition.
void RefreshWeightAtStart(benchmark::State &run)
{
    LoadingState state;
    LoadState(state, StartCrewText);
    const RefreshInputs inputs {StartCrewText, StartCargoText, StartFuelText, run.range(0) != 0};
    if (!RefreshWeight(state, inputs).weight) {
        run.SkipWithError("the start texts gave no weight");
        return;
    }
    for (auto _ : run) {
        RefreshResult result = RefreshWeight(state, inputs);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(RefreshWeightAtStart)->ArgName("includeFuel")->Arg(0)->Arg(1);

// A seat clicked twice per iteration, occupied then empty again, so that every
// iteration starts from the same state.
void ToggleSeatTwice(benchmark::State &run)
{
    LoadingState state;
    LoadState(state, StartCrewText);
    SeatColor seat = EmptySeatColor;
    for (auto _ : run) {
        seat = ToggleSeat(state, seat, StartPassengerText).color;
        benchmark::DoNotOptimize(seat);
        seat = ToggleSeat(state, seat, StartPassengerText).color;
        benchmark::DoNotOptimize(seat);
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
