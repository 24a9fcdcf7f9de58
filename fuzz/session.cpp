// A whole loading session, fuzzed: any sequence of weight refreshes, seat
// toggles, crew changes, box edits, Resets and Saves, with any bytes in the
// boxes, run through the core exactly as the loader window calls it and
// compared after every step with the tests' model of the rules
// (tests/model/loadermodel.h), and what Save leaves in its folder with a
// model of the folder kept here.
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

#include "../tests/support/files.h"
#include "loadermodel.h"
#include "model/loadingstate.h"
#include "modelfault.h"
#include "output/loadfile.h"
#include "output/platform.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelle::fuzz {

namespace {

using testmodel::LoaderModel;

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

// What lies in the folder Save writes in.
struct Folder
{
    enum class Target { None, File, Directory, LinkToFile, Pipe, LinkToNothing };
    Target target = Target::None;
    std::string saved; // the bytes of new_loads.txt, or of the file it links to
    std::set<std::string> others; // names beside it: left-overs and look-alikes
    std::string link; // what a link at new_loads.txt says
};

// Texts at the limits of the rules, for operation 6.
constexpr std::string_view LimitTexts[] = {
    "14863",  "14864", "-14863", "-14864", "32767",   "32767.5",  "32768", "-32768",
    "-32769", "800",   "801",    "1109",   "1110",    "2000",     "0",     "-0",
    ".5",     "5.",    "+84",    " \t84",  "84kg",    "8e5",      "1,5",   "abc",
    "",       "-",     ".",      "1..2",   "5518.5",  "99999999", "1e999", "4456.5",
    "4457",   "-4456", "7432",   "5574.9", "5574.95", "0.000001",
};

// The folder the Saves write in, made once and removed at exit: in TMPDIR, or
// on a RAM disk where there is one, so that syncing costs little. Each Save
// enters it and returns, since the fuzzer names its own files relative to
// where it started. TARVELLE_SESSION_FOLDER names an empty folder to use
// instead, whose name is the same in every run: the messages name it, and
// the fuzzer learns from the bytes it compares, so that a run given the same
// seed tries the same inputs.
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
    bool made = false;

    SaveFolderOfThisProcess()
    {
        if (const char *given = std::getenv("TARVELLE_SESSION_FOLDER"); given && *given) {
            path = given;
            if (!std::filesystem::is_directory(path) || Entries(path) != 0)
                Violated("TARVELLE_SESSION_FOLDER is no empty folder: " + path.string());
            return;
        }
        const char *temporary = std::getenv("TMPDIR");
        std::string pattern = temporary && *temporary   ? temporary
            : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                        : "/tmp";
        pattern += "/tarvelle-session-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            Violated("cannot make a folder to save in");
        path = pattern;
        made = true;
    }
    ~SaveFolderOfThisProcess()
    {
        std::error_code ignored;
        if (made)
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

// Whether the bytes are UTF-8 as RFC 3629 defines it: each character the
// shortest of the one- to four-byte forms of a code point up to U+10FFFF
// that is no surrogate. Decoded bit by bit, then judged by the code point, so
// that it shares nothing with the program's table of valid byte ranges.
bool IsUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t point = 0;
        if ((lead & 0x80) == 0) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07u;
        } else {
            return false; // a continuation byte, or F8 to FF: no lead byte
        }
        if (text.size() - at < length)
            return false;
        for (std::size_t index = 1; index < length; ++index) {
            const auto next = static_cast<unsigned char>(text[at + index]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < Smallest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
            return false;
        at += length;
    }
    return true;
}

void ChangeFolder(Folder &model, std::uint8_t change, const std::function<std::uint8_t()> &next)
{
    namespace fs = std::filesystem;
    using Target = Folder::Target;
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
        for (std::size_t length = 1u + next() % 8u; length > 0; --length) {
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
        const std::size_t length = change % 8 == 5 ? 5u : 4u + next() % 3u;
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
void CompareFolder(const Folder &model)
{
    namespace fs = std::filesystem;
    using Target = Folder::Target;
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

void CompareState(const LoadingState &state, const LoaderModel &model,
                  const std::array<SeatColor, SeatCount> &seats)
{
    Compare("EmptyWeight", state.EmptyWeight, model.emptyWeight);
    Compare("CurrentWeight", state.CurrentWeight, model.currentWeight);
    Compare("PassengerCount", state.PassengerCount, model.passengerCount);
    Compare("AvgPassengerWeight", state.AvgPassengerWeight, model.averagePassenger);
    Compare("PassengerWeight", state.PassengerWeight, model.passengerWeight);
    Compare("CrewWeight", state.CrewWeight, model.crewWeight);
    Compare("CrewWeightOutOfRange", state.CrewWeightOutOfRange, model.crewOutOfRange);
    Compare("CargoWeight", state.CargoWeight, model.cargoWeight);
    Compare("FuelWeight", state.FuelWeight, model.fuelWeight);
    Compare("StationIndex", state.StationIndex, model.stationIndex);
    for (std::size_t seat = 0; seat < SeatCount; ++seat)
        if (seats[seat] != (model.occupied[seat] ? OccupiedSeatColor : EmptySeatColor))
            Violated("seat " + std::to_string(seat) + " shows the wrong colour");
}

std::string WeightText(std::optional<int> pounds)
{
    return pounds ? std::to_string(*pounds) : "none";
}

// Saves write to the disk; more than a few per input would only make the
// fuzzer slower.
constexpr int SavesPerInput = 8;

} // namespace

void CheckProperties(const std::uint8_t *data, std::size_t size)
{
    using testmodel::Box;
    currentData = data;
    currentSize = size;
    currentStep = 0;
    for (const auto &entry : std::filesystem::directory_iterator(SaveFolder()))
        std::filesystem::remove_all(entry.path());

    LoadingState state;
    LoaderModel model;
    Folder folder;
    LoadState(state, model.text(testmodel::CrewBox));
    if (EmptyWeightCaption(state) != "A/C Empty Weight: 10593 lbs")
        Violated("the empty weight caption is " + EmptyWeightCaption(state));
    std::array<SeatColor, SeatCount> seats;
    seats.fill(EmptySeatColor);
    int saves = 0;

    std::size_t at = 0;
    const std::function<std::uint8_t()> next
        = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    const auto crewChange = [&](bool taken) {
        if (taken != ChangeCrewWeight(state, model.text(testmodel::CrewBox)))
            Violated("the crew change says the wrong thing");
    };
    while (at < size) {
        ++currentStep;
        const std::uint8_t op = next();
        const auto box = static_cast<Box>((op >> 3) % 4);
        switch (op % 8) {
        case 0: {
            model.includeFuel = (op & 0x08) != 0;
            const RefreshResult result
                = RefreshWeight(state,
                                {model.text(testmodel::CrewBox), model.text(testmodel::CargoBox),
                                 model.text(testmodel::FuelBox), model.includeFuel});
            const testmodel::Weight expected = model.refresh();
            const std::optional<int> weight
                = result.weight ? std::optional<int>(*result.weight) : std::nullopt;
            if (weight != expected.pounds || ModelFault(result.fault) != expected.fault
                || result.fuelOutOfRange != expected.fuelOutOfRange)
                Violated("refresh gives " + WeightText(weight) + " fault "
                         + std::to_string(int(result.fault)) + ", the model "
                         + WeightText(expected.pounds) + " fault "
                         + std::to_string(int(expected.fault)));
            const std::string caption = expected.pounds
                ? "Current A/C Weight: " + std::to_string(*expected.pounds) + " lbs"
                : "Current A/C Weight: out of range";
            if (result.caption != caption)
                Violated("the caption is '" + result.caption + "', the model '" + caption + "'");
            break;
        }
        case 1: {
            const std::size_t seat = next() % SeatCount;
            const SeatToggle toggle
                = ToggleSeat(state, seats[seat], model.text(testmodel::PassengerBox));
            const bool taken = toggle.refusal == SeatRefusal::None;
            const bool onePassenger = toggle.refusal == SeatRefusal::OnePassenger;
            const testmodel::Click click = model.clickSeat(seat);
            if (taken != (click == testmodel::Click::Taken))
                Violated(taken ? "the seat toggled although the weight is out of range"
                               : "the seat was refused although the weight fits");
            if (!taken && onePassenger != (click == testmodel::Click::OnePassengerOutOfRange))
                Violated(onePassenger ? "the refusal blames one passenger, not the total"
                                      : "the refusal blames the total, not one passenger");
            if (taken == (toggle.color == seats[seat]))
                Violated(taken ? "the seat kept its colour although the click was taken"
                               : "the seat changed its colour although the click was refused");
            seats[seat] = toggle.color;
            break;
        }
        case 2:
        case 6:
        case 7: {
            std::string text = model.text(box);
            if (op % 8 == 2) {
                const std::size_t length = next() % 64u;
                text.assign(reinterpret_cast<const char *>(data + at), std::min(length, size - at));
                at += std::min(length, size - at);
            } else if (op % 8 == 6) {
                text = LimitTexts[next() % std::size(LimitTexts)];
            } else {
                text += static_cast<char>(next());
            }
            model.boxChanged(box, std::move(text));
            if (box == testmodel::CrewBox)
                crewChange(!model.crewOutOfRange);
            break;
        }
        case 3:
            if (box == testmodel::PassengerBox)
                crewChange(model.crewBoxChanged());
            else
                ChangeFolder(folder, static_cast<std::uint8_t>(op >> 5), next);
            CompareFolder(folder);
            break;
        case 4: {
            const SeatColor color = Reset(state);
            if (color != EmptySeatColor)
                Violated("Reset gives another colour than empty");
            seats.fill(color);
            model.reset();
            break;
        }
        case 5: {
            if (++saves > SavesPerInput)
                break;
            const std::optional<testmodel::LoadFile> expected = model.composeLoadFile();
            const SaveResult result
                = SaveIn(SaveFolder(), state, seats, model.text(testmodel::CargoBox));
            using Target = Folder::Target;
            // What Save must refuse for, and what its reason must say.
            struct Refusal
            {
                const char *what;
                SaveCause cause;
                std::filesystem::file_type type;
            };
            using std::filesystem::file_type;
            const Refusal refusal = !expected
                ? Refusal {"out of range",
                           model.crewOutOfRange ? SaveCause::CrewWeightOutOfRange
                                                : SaveCause::CargoWeightOutOfRange,
                           file_type::none}
                : folder.target == Target::Directory
                ? Refusal {"it is a directory", SaveCause::NotAFile, file_type::directory}
                : folder.target == Target::Pipe
                ? Refusal {"it is a named pipe", SaveCause::NotAFile, file_type::fifo}
                : folder.target == Target::LinkToNothing
                ? Refusal {"it is a link to nothing", SaveCause::LinkLeadsNowhere, file_type::none}
                : Refusal {nullptr, SaveCause::SystemError, file_type::none};
            if (result.saved == (refusal.what != nullptr))
                Violated(result.saved ? std::string("Save wrote although ") + refusal.what
                                      : "Save refused: " + testsupport::Describe(result));
            if (result.saved) {
                if (result.reason)
                    Violated("a Save that worked has a reason: " + testsupport::Describe(result));
                folder.saved = expected->bytes;
                model.saved(*expected);
                if (folder.target == Target::None)
                    folder.target = Target::File;
                // What stopped Saves left beside the file goes; look-alikes
                // stay. Beside a linked file there were none.
                if (folder.target == Target::File)
                    std::erase_if(folder.others, IsLeftOver);
            } else if (!result.reason || result.reason->cause != refusal.cause
                       || (refusal.cause == SaveCause::NotAFile
                           && result.reason->type != refusal.type)) {
                Violated(std::string("a Save refused as ") + refusal.what
                         + " gives another reason: " + testsupport::Describe(result));
            } else if (refusal.cause == SaveCause::LinkLeadsNowhere
                       && result.reason->path != std::filesystem::path(folder.link)) {
                Violated("the reason does not name the link's file: "
                         + testsupport::Describe(result));
            }
            // The names a message shows, whatever bytes the link holds.
            if (result.reason
                && (!IsUtf8(platform::DisplayName(result.reason->path))
                    || !IsUtf8(platform::DisplayName(result.reason->programFolder))))
                Violated("a name to show is no UTF-8: " + testsupport::Describe(result));
            CompareFolder(folder);
            break;
        }
        default:
            break;
        }
        CompareState(state, model, seats);
    }
}

} // namespace tarvelle::fuzz
