// A whole loading session, fuzzed: any sequence of weight refreshes, seat
// toggles, crew changes, box edits, Resets and Saves, with any bytes in the
// boxes, run through the core exactly as the loader window calls it and
// compared after every step with a model of the rules kept here. The model is
// written from the rules, not from the core: its own number scanner read by
// strtod, its own rounding, 64-bit sums, its own station table.
//
// Input layout, read from the front: one operation byte, then what that
// operation needs.
//   op % 8 == 0  refresh; bit 3 of op: Include Fuel
//             1  seat click; next byte % 20: the seat
//             2  box text replaced; (op >> 3) % 4: the box; next byte % 64:
//                the length, then that many bytes
//             3  (op >> 3) % 4 == 0: crew change without an edit; else
//                what lies in the folder changes, (op >> 5) % 8: 0 nothing
//                at new_loads.txt, 1 a directory there, 2 a link to a file in
//                a subfolder, 3 a named pipe, 4 a link to nothing (its
//                name "sim/" and one to eight bytes of the input), 5 a file
//                that a stopped Save left (five characters from the next
//                bytes), 6 a name like it (four to six characters), 7 a
//                regular file
//             4  Reset
//             5  Save: the file written for real in a folder of this process
//             6  box text replaced by an entry of a list of texts at the
//                limits; (op >> 3) % 4: the box; next byte: the entry
//             7  one byte typed at the end of a box; (op >> 3) % 4: the box
// An edit of the crew box is a crew change too, as it is in the window.
#include "properties.h"

#include "model/loadingstate.h"
#include "output/loadfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cuchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <locale.h>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelle::fuzz {

namespace {

const std::uint8_t *currentData = nullptr;
std::size_t currentSize = 0;
std::size_t currentStep = 0;

[[noreturn]] void Violated(const std::string &what)
{
    std::fprintf(stderr, "\nsession property violated at operation %zu: %s\ninput (%zu bytes):",
                 currentStep, what.c_str(), currentSize);
    for (std::size_t index = 0; index < currentSize; ++index)
        std::fprintf(stderr, "%s%02x", index % 32 == 0 ? "\n  " : " ", currentData[index]);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    __builtin_trap();
}

// ---- the rules, stated again ------------------------------------------------

constexpr double PoundsPerKilogram = 2.204623;
constexpr int EmptyAircraft = 10593;

// Blanks (space, tab), one sign, digits with at most one period; anything
// else ends the number; no digit reads 0. Converted in the "C" locale.
double ModelNumber(std::string_view text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::string number;
    bool digit = false;
    bool period = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !period) {
            period = true;
        } else {
            break;
        }
        number += c;
    }
    if (!digit)
        return 0.0;
    const double magnitude = strtod_l(number.c_str(), nullptr, cLocale);
    return negative ? -magnitude : magnitude;
}

std::optional<int> Pounds(double value)
{
    const double nearest = std::nearbyint(value); // halves to even
    if (!(nearest >= -32768.0 && nearest <= 32767.0))
        return std::nullopt;
    return static_cast<int>(nearest);
}

std::optional<int> Fits(long long value)
{
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> FromKilograms(std::string_view text)
{
    return Pounds(ModelNumber(text) * PoundsPerKilogram);
}

enum Box { PassengerBox, CrewBox, CargoBox, FuelBox };

struct Model
{
    std::array<std::string, 4> boxes {"84", "81", "", "5518"};
    std::array<bool, SeatCount> occupied {};
    int empty = EmptyAircraft;
    int current = 0;
    int count = 0;
    int average = 0;
    int passengers = 0;
    int crew = 0;
    bool crewOutOfRange = false;
    int cargo = 0;
    int fuel = 0;
    int lines = 0;

    // What lies in the folder Save writes in.
    enum class Target { None, File, Directory, LinkToFile, Pipe, LinkToNothing };
    Target target = Target::None;
    std::string saved; // the bytes of new_loads.txt, or of the file it links to
    std::set<std::string> others; // names beside it: left-overs and look-alikes
    std::string link; // what a link at new_loads.txt says

    void CrewChanged()
    {
        if (const auto pounds = FromKilograms(boxes[CrewBox])) {
            crew = *pounds;
            crewOutOfRange = false;
        } else {
            crewOutOfRange = true;
        }
    }
};

// What one refresh must show: the weight, or what the tooltip names. The rule
// for naming an entry or the total, and for a fuel text while Include Fuel is
// off (not counted, but still reported when it does not fit), lives here and
// nowhere else in this file.
struct ExpectedRefresh
{
    std::optional<int> weight;
    WeightFault fault = WeightFault::None;
    bool fuelOutOfRange = false;
    std::optional<int> fuel; // stored when it fits
    int cargo = 0;
};

ExpectedRefresh Refresh(const Model &model, bool includeFuel)
{
    ExpectedRefresh expected;
    const auto fuel = Pounds(ModelNumber(model.boxes[FuelBox]));
    const auto cargo = FromKilograms(model.boxes[CargoBox]);
    expected.fuelOutOfRange = !fuel;
    // An entry is named only when its own weight does not fit.
    if (includeFuel && !fuel)
        expected.fault = WeightFault::Fuel;
    else if (!cargo)
        expected.fault = WeightFault::Cargo;
    else if (!FromKilograms(model.boxes[CrewBox]))
        expected.fault = WeightFault::Crew;
    if (expected.fault != WeightFault::None)
        return expected;
    // Then the total, named by the end of the range it passes.
    const auto past = [](long long term) {
        return term > 0 ? WeightFault::TotalAboveRange : WeightFault::TotalBelowRange;
    };
    const double crewAndEmpty
        = ModelNumber(model.boxes[CrewBox]) * 2 * PoundsPerKilogram + model.empty;
    auto weight = Pounds(crewAndEmpty);
    if (!weight) {
        expected.fault
            = crewAndEmpty > 0 ? WeightFault::TotalAboveRange : WeightFault::TotalBelowRange;
        return expected;
    }
    const long long terms[] = {model.passengers, *cargo, includeFuel ? *fuel : 0};
    for (const long long term : terms) {
        if (!(weight = Fits(*weight + term))) {
            expected.fault = past(term);
            return expected;
        }
    }
    expected.weight = weight;
    expected.fuel = fuel;
    expected.cargo = *cargo;
    return expected;
}

struct Place
{
    const char *position;
    const char *label;
};

constexpr Place SeatPlaces[SeatCount] = {
    {"20.250, 2.250", "Seat 1A"},   {"20.250, -2.250", "Seat 1B"},
    {"15.750, 2.250", "Seat 2A"},   {"15.750, -2.250", "Seat 2B"},
    {"11.250, 2.250", "Seat 3A"},   {"11.250, -2.250", "Seat 3B"},
    {"6.750, 2.250", "Seat 4A"},    {"6.750, -2.250", "Seat 4B"},
    {"2.250, 2.250", "Seat 5A"},    {"2.250, -2.250", "Seat 5B"},
    {"-2.250, 2.250", "Seat 6A"},   {"-2.250, -2.250", "Seat 6B"},
    {"-6.750, 2.250", "Seat 7A"},   {"-6.750, -2.250", "Seat 7B"},
    {"-11.250, 2.250", "Seat 8A"},  {"-11.250, -2.250", "Seat 8B"},
    {"-15.750, 2.250", "Seat 9A"},  {"-15.750, 0.000", "Seat 9B"},
    {"-15.750, -2.250", "Seat 9C"}, {"24.500, -2.250", "Flight Attendant"},
};

// The file a Save must write, or nothing when it must refuse.
std::optional<std::string> ModelFile(const Model &model, int &lines, int &cargo)
{
    const auto cargoPounds = FromKilograms(model.boxes[CargoBox]);
    if (model.crewOutOfRange || !cargoPounds)
        return std::nullopt;
    std::string file;
    lines = 0;
    const auto line = [&](int pounds, const char *position, const char *label) {
        file += "station_load." + std::to_string(lines++) + "=" + std::to_string(pounds) + ".000, "
            + position + ", 1.750 // " + label + "\r\n";
    };
    for (std::size_t seat = 0; seat < SeatCount; ++seat)
        if (model.occupied[seat])
            line(seat + 1 == SeatCount ? model.crew : model.average, SeatPlaces[seat].position,
                 SeatPlaces[seat].label);
    line(model.crew, "27.000, -2.250", "Captain");
    line(model.crew, "27.000, 2.250", "First Officer");
    line(*cargoPounds, "-32.500, -2.250", "Aft Cargo Bay");
    cargo = *cargoPounds;
    return file;
}

// Texts at the limits of the rules, for operation 6.
constexpr std::string_view LimitTexts[] = {
    "14863",  "14864", "-14863", "-14864", "32767",   "32767.5",  "32768", "-32768",
    "-32769", "800",   "801",    "1109",   "1110",    "2000",     "0",     "-0",
    ".5",     "5.",    "+84",    " \t84",  "84kg",    "8e5",      "1,5",   "abc",
    "",       "-",     ".",      "1..2",   "5518.5",  "99999999", "1e999", "4456.5",
    "4457",   "-4456", "7432",   "5574.9", "5574.95", "0.000001",
};

// The folder the Saves write in, made once and removed at exit: in TMPDIR, or
// on a RAM disk where there is one, so that syncing costs little. Each Save enters it and
// returns, since the fuzzer names its own files relative to where it started.
std::size_t Entries(const std::filesystem::path &folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

struct SaveFolderOfThisProcess
{
    std::filesystem::path path;

    SaveFolderOfThisProcess()
    {
        const char *temporary = std::getenv("TMPDIR");
        std::string pattern = temporary && *temporary   ? temporary
            : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                        : "/tmp";
        pattern += "/tarvelle-session-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            Violated("cannot make a folder to save in");
        path = pattern;
    }
    ~SaveFolderOfThisProcess()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path &SaveFolder()
{
    static const SaveFolderOfThisProcess folder;
    return folder.path;
}

SaveResult SaveIn(const std::filesystem::path &folder, LoadingState &state,
                  const std::array<SeatColor, SeatCount> &seats, std::string_view cargo)
{
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const SaveResult result = WriteLoadFile(state, seats, cargo, folder);
    std::filesystem::current_path(start);
    return result;
}

std::string ReadBytes(const std::filesystem::path &path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Exactly the name of a stopped Save's file: the prefix, then five of 0-9 a-z.
bool IsLeftOver(const std::string &name)
{
    const std::string prefix = "new_loads.txt.~";
    if (name.size() != prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t index = prefix.size(); index < name.size(); ++index) {
        const char c = name[index];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

const std::string LinkedFile = "sim/loads.cfg";

// Whether the bytes are UTF-8, as the C library's UTF-8 locale reads them.
bool IsUtf8(const std::string &text)
{
    static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    if (utf8 == nullptr)
        Violated("no C.UTF-8 locale");
    const locale_t previous = uselocale(utf8);
    std::mbstate_t state {};
    bool valid = true;
    for (std::size_t at = 0; at < text.size();) {
        char32_t character;
        const std::size_t length
            = std::mbrtoc32(&character, text.data() + at, text.size() - at, &state);
        if (length == 0 || length > text.size() - at) {
            valid = length == 0 && text[at] == '\0';
            if (!valid)
                break;
            ++at;
            continue;
        }
        at += length;
    }
    uselocale(previous);
    return valid;
}

void ChangeFolder(Model &model, std::uint8_t change, const std::function<std::uint8_t()> &next)
{
    namespace fs = std::filesystem;
    using Target = Model::Target;
    const fs::path folder = SaveFolder();
    const fs::path file = folder / LoadFileName;
    const auto clear = [&] {
        fs::remove_all(file);
        fs::remove_all(folder / "sim");
        model.saved.clear();
    };
    switch (change % 8) {
    case 0:
        clear();
        model.target = Target::None;
        break;
    case 1:
        clear();
        fs::create_directory(file);
        model.target = Target::Directory;
        break;
    case 2:
        clear();
        fs::create_directory(folder / "sim");
        model.saved = "station_load.0=1.000, linked\r\n";
        std::ofstream(folder / LinkedFile, std::ios::binary) << model.saved;
        fs::create_symlink(LinkedFile, file);
        model.link = LinkedFile;
        model.target = Target::LinkToFile;
        break;
    case 3:
        clear();
        if (mkfifo(file.c_str(), 0644) != 0)
            Violated("cannot make a named pipe");
        model.target = Target::Pipe;
        break;
    case 4: {
        clear();
        model.link = "sim/";
        for (std::size_t length = 1 + next() % 8; length > 0; --length) {
            const char c = static_cast<char>(next());
            model.link += c == '/' || c == '\0' ? 'x' : c;
        }
        fs::create_symlink(model.link, file);
        model.target = Target::LinkToNothing;
        break;
    }
    case 5:
    case 6: {
        std::string name = "new_loads.txt.~";
        const std::size_t length = change % 8 == 5 ? 5 : 4 + next() % 3;
        constexpr std::string_view alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
        for (std::size_t index = 0; index < length; ++index) {
            const std::uint8_t byte = next();
            const char c
                = change % 8 == 5 ? alphabet[byte % alphabet.size()] : static_cast<char>(byte);
            name += c == '/' || c == '\0' ? 'x' : c;
        }
        std::ofstream(folder / name, std::ios::binary) << "station_load.0=1";
        model.others.insert(name);
        break;
    }
    default:
        clear();
        model.saved = "station_load.0=1.000, earlier\r\n";
        std::ofstream(file, std::ios::binary) << model.saved;
        model.target = Target::File;
        break;
    }
}

// The folder holds what the model says: new_loads.txt of the kind it made,
// with the bytes of the last Save, and the other names, no more, no fewer.
void CompareFolder(const Model &model)
{
    namespace fs = std::filesystem;
    using Target = Model::Target;
    const fs::path folder = SaveFolder();
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    std::set<std::string> expected = model.others;
    if (model.target != Target::None)
        expected.insert(std::string(LoadFileName));
    if (model.target == Target::LinkToFile)
        expected.insert("sim");
    if (names != expected) {
        std::string listing;
        for (const std::string &name : names)
            listing += " '" + name + "'";
        Violated("the folder holds" + listing);
    }
    const fs::path file = folder / LoadFileName;
    const fs::file_type type = fs::symlink_status(file).type();
    const bool rightKind = [&] {
        switch (model.target) {
        case Target::None:
            return type == fs::file_type::not_found;
        case Target::File:
            return type == fs::file_type::regular;
        case Target::Directory:
            return type == fs::file_type::directory;
        case Target::Pipe:
            return type == fs::file_type::fifo;
        case Target::LinkToFile:
        case Target::LinkToNothing:
            return type == fs::file_type::symlink && fs::read_symlink(file) == model.link;
        }
        return false;
    }();
    if (!rightKind)
        Violated("new_loads.txt is not what the model made");
    if (model.target == Target::File || model.target == Target::LinkToFile) {
        const std::string bytes = ReadBytes(file);
        if (bytes != model.saved)
            Violated("new_loads.txt holds '" + bytes + "', the model '" + model.saved + "'");
        if (model.target == Target::LinkToFile && Entries(folder / "sim") != 1)
            Violated("something was left beside the linked file");
    }
    if (model.target == Target::LinkToNothing && fs::exists(folder / "sim"))
        Violated("Save followed a link that leads nowhere");
}

void Compare(const char *field, int actual, int expected)
{
    if (actual != expected)
        Violated(std::string(field) + " is " + std::to_string(actual) + ", the model says "
                 + std::to_string(expected));
}

void CompareState(const LoadingState &state, const Model &model,
                  const std::array<SeatColor, SeatCount> &seats)
{
    Compare("EmptyWeight", state.EmptyWeight, model.empty);
    Compare("CurrentWeight", state.CurrentWeight, model.current);
    Compare("PassengerCount", state.PassengerCount, model.count);
    Compare("AvgPassengerWeight", state.AvgPassengerWeight, model.average);
    Compare("PassengerWeight", state.PassengerWeight, model.passengers);
    Compare("CrewWeight", state.CrewWeight, model.crew);
    Compare("CrewWeightOutOfRange", state.CrewWeightOutOfRange, model.crewOutOfRange);
    Compare("CargoWeight", state.CargoWeight, model.cargo);
    Compare("FuelWeight", state.FuelWeight, model.fuel);
    Compare("StationIndex", state.StationIndex, model.lines);
    for (std::size_t seat = 0; seat < SeatCount; ++seat)
        if (seats[seat] != (model.occupied[seat] ? OccupiedSeatColor : EmptySeatColor))
            Violated("seat " + std::to_string(seat) + " shows the wrong colour");
}

// Saves write to the disk; more than a few per input would only make the
// fuzzer slower.
constexpr int SavesPerInput = 8;

} // namespace

void CheckProperties(const std::uint8_t *data, std::size_t size)
{
    currentData = data;
    currentSize = size;
    currentStep = 0;
    for (const auto &entry : std::filesystem::directory_iterator(SaveFolder()))
        std::filesystem::remove_all(entry.path());

    LoadingState state;
    Model model;
    LoadState(state, model.boxes[CrewBox]);
    model.CrewChanged();
    if (EmptyWeightCaption(state) != "A/C Empty Weight: 10593 lbs")
        Violated("the empty weight caption is " + EmptyWeightCaption(state));
    std::array<SeatColor, SeatCount> seats;
    seats.fill(EmptySeatColor);
    int saves = 0;

    std::size_t at = 0;
    const std::function<std::uint8_t()> next
        = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    const auto crewChange = [&] {
        const bool taken = ChangeCrewWeight(state, model.boxes[CrewBox]);
        model.CrewChanged();
        if (taken == model.crewOutOfRange)
            Violated("the crew change says the wrong thing");
    };
    while (at < size) {
        ++currentStep;
        const std::uint8_t op = next();
        const auto box = static_cast<std::size_t>((op >> 3) % 4);
        switch (op % 8) {
        case 0: {
            const bool includeFuel = (op & 0x08) != 0;
            const RefreshResult result = RefreshWeight(
                state,
                {model.boxes[CrewBox], model.boxes[CargoBox], model.boxes[FuelBox], includeFuel});
            const ExpectedRefresh expected = Refresh(model, includeFuel);
            if (result.weight != expected.weight || result.fault != expected.fault
                || result.fuelOutOfRange != expected.fuelOutOfRange)
                Violated("refresh gives "
                         + (result.weight ? std::to_string(*result.weight) : "none") + " fault "
                         + std::to_string(int(result.fault)) + ", the model "
                         + (expected.weight ? std::to_string(*expected.weight) : "none") + " fault "
                         + std::to_string(int(expected.fault)));
            const std::string caption = expected.weight
                ? "Current A/C Weight: " + std::to_string(*expected.weight) + " lbs"
                : "Current A/C Weight: out of range";
            if (result.caption != caption)
                Violated("the caption is '" + result.caption + "', the model '" + caption + "'");
            if (expected.weight) {
                model.current = *expected.weight;
                if (expected.fuel)
                    model.fuel = *expected.fuel;
                model.cargo = expected.cargo;
            }
            break;
        }
        case 1: {
            const std::size_t seat = next() % SeatCount;
            const int count = model.count + (model.occupied[seat] ? -1 : 1);
            const auto average = FromKilograms(model.boxes[PassengerBox]);
            const auto total
                = average ? Fits(static_cast<long long>(count) * *average) : std::nullopt;
            std::optional<SeatColor> color;
            try {
                color = ToggleSeat(state, seats[seat], model.boxes[PassengerBox]);
            } catch (const OverflowError &) {
            }
            if (color.has_value() != total.has_value())
                Violated(color ? "the seat toggled although the weight is out of range"
                               : "the seat was refused although the weight fits");
            if (color) {
                seats[seat] = *color;
                model.occupied[seat] = !model.occupied[seat];
                model.count = count;
                model.average = *average;
                model.passengers = *total;
            }
            break;
        }
        case 2:
        case 6:
        case 7: {
            std::string &text = model.boxes[box];
            if (op % 8 == 2) {
                const std::size_t length = next() % 64;
                text.assign(reinterpret_cast<const char *>(data + at), std::min(length, size - at));
                at += std::min(length, size - at);
            } else if (op % 8 == 6) {
                text = LimitTexts[next() % std::size(LimitTexts)];
            } else {
                text += static_cast<char>(next());
            }
            if (box == CrewBox)
                crewChange();
            break;
        }
        case 3:
            if (box == 0)
                crewChange();
            else
                ChangeFolder(model, static_cast<std::uint8_t>(op >> 5), next);
            CompareFolder(model);
            break;
        case 4: {
            const SeatColor color = Reset(state);
            if (color != EmptySeatColor)
                Violated("Reset gives another colour than empty");
            seats.fill(color);
            model.occupied.fill(false);
            model.count = 0;
            model.passengers = 0;
            model.current = model.empty;
            break;
        }
        case 5: {
            if (++saves > SavesPerInput)
                break;
            int lines = 0;
            int cargo = 0;
            const std::optional<std::string> expected = ModelFile(model, lines, cargo);
            const SaveResult result = SaveIn(SaveFolder(), state, seats, model.boxes[CargoBox]);
            using Target = Model::Target;
            const char *refusal = !expected         ? "out of range"
                : model.target == Target::Directory ? "it is a directory, not a file"
                : model.target == Target::Pipe      ? "it is a named pipe, not a file"
                : model.target == Target::LinkToNothing
                ? "which does not exist; nothing was written"
                : nullptr;
            if (result.saved != (refusal == nullptr))
                Violated(result.saved ? std::string("Save wrote although ") + refusal
                                      : "Save refused: " + result.message);
            if (result.saved) {
                if (!result.message.empty())
                    Violated("a Save that worked says: " + result.message);
                model.saved = *expected;
                model.lines = lines;
                model.cargo = cargo;
                if (model.target == Target::None)
                    model.target = Target::File;
                // What stopped Saves left beside the file goes; look-alikes
                // stay. Beside a linked file there were none.
                if (model.target == Target::File)
                    std::erase_if(model.others, IsLeftOver);
            } else if (result.message.find(refusal) == std::string::npos) {
                Violated("a refused Save says: " + result.message);
            }
            if (!IsUtf8(result.message))
                Violated("the message is no UTF-8: " + result.message);
            if (model.target == Target::LinkToNothing && !result.saved && expected
                && IsUtf8(model.link) && result.message.find(model.link) == std::string::npos)
                Violated("the message does not name the link's file: " + result.message);
            CompareFolder(model);
            break;
        }
        default:
            break;
        }
        CompareState(state, model, seats);
    }
}

} // namespace tarvelle::fuzz
