// The loader window's controls other than the seats, one entry each and from
// the top of the window down, and the keyboard's way through all of them:
// Form1 builds its labels, boxes and buttons from this table alone, and the
// compiler checks the focus order against it and the seat map.
#pragma once

#include "model/loadingstate.h"
#include "seatmap.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <string_view>

namespace tarvelle {

enum class ControlKind {
    Label,
    WeightLabel, // a label the load step or the refresh writes, in the weight colour
    TextBox,
    PushButton,
    Switch, // a check box drawn as a push button, pressed while checked
};

enum class Fill {
    Opaque,
    Transparent, // the outline shows through the label
};

struct TwipRect
{
    int left;
    int top;
    int width;
    int height;
};

struct ControlPlace
{
    std::string_view name; // the control's objectName
    ControlKind kind;
    std::string_view text; // the caption, or the box's start text
    TwipRect place;
    Fill fill = Fill::Opaque; // labels; the boxes and buttons paint their own faces
    // What a screen reader names a box by, what it holds and its unit; the
    // other controls are named by their captions.
    const char *accessibleName = nullptr;
};

// clang-format off
inline constexpr std::array<ControlPlace, 18> LoaderControls {{
    {"lblCurrentWeight", ControlKind::WeightLabel, "Current A/C Weight", {120, 120, 2295, 255}},
    {"lblEmptyWeight", ControlKind::WeightLabel, "A/C Empty Weight", {2520, 120, 2295, 255}},
    {"Check1", ControlKind::Switch, "Include Fuel", {6720, 120, 1335, 255}},
    {"txtFuel", ControlKind::TextBox, StartFuelText, {8160, 120, 495, 285}, Fill::Opaque,
     QT_TRANSLATE_NOOP("Form1", "Fuel, lbs")},
    {"Label9", ControlKind::Label, "lbs", {8760, 240, 255, 255}},
    {"Label3", ControlKind::Label, "Avg. Passenger Weight", {0, 840, 1815, 255}},
    {"txtAvgPassengerWeight", ControlKind::TextBox, StartPassengerText, {1920, 840, 495, 285},
     Fill::Opaque, QT_TRANSLATE_NOOP("Form1", "Average passenger weight, kg")},
    {"Label4", ControlKind::Label, "kg", {2400, 960, 255, 255}, Fill::Transparent},
    {"Label6", ControlKind::Label, "Avg. Crew Weight", {360, 1200, 1455, 255}},
    {"txtAvgCrewWeight", ControlKind::TextBox, StartCrewText, {1920, 1200, 495, 285},
     Fill::Opaque, QT_TRANSLATE_NOOP("Form1", "Average crew weight, kg")},
    {"Label5", ControlKind::Label, "kg", {2400, 1320, 255, 255}},
    {"Label7", ControlKind::Label, "First Officer", {120, 1800, 855, 255}, Fill::Transparent},
    {"Label8", ControlKind::Label, "Captain", {120, 3000, 615, 255}, Fill::Transparent},
    {"Label1", ControlKind::Label, "Cargo Bay", {7200, 2400, 735, 255}},
    {"txtCargo", ControlKind::TextBox, StartCargoText, {8040, 2400, 495, 285}, Fill::Opaque,
     QT_TRANSLATE_NOOP("Form1", "Cargo, kg")},
    {"Label2", ControlKind::Label, "kg", {8640, 2400, 255, 255}},
    {"clkReset", ControlKind::PushButton, "Reset", {120, 3360, 855, 255}},
    {"clkSave", ControlKind::PushButton, "Save", {1200, 3360, 855, 255}},
}};

// The passenger rows, then the boxes and buttons with the flight attendant's
// seat after the crew box; Tab on the last goes round to the first, which has
// the focus when the window opens.
inline constexpr std::array<std::string_view, 27> FocusOrder {
    "clk1a", "clk1b", "clk2a", "clk2b", "clk3a", "clk3B", "clk4a", "clk4b", "clk5a", "clk5b",
    "clk6A", "clk6B", "clk7a", "clk7b", "clk8a", "clk8b", "clk9a", "clk9b", "clk9c",
    "txtCargo", "clkReset", "txtAvgPassengerWeight", "txtAvgCrewWeight", "clkFA", "clkSave",
    "Check1", "txtFuel",
};
// clang-format on

// The control of this name in LoaderControls; a name the table does not hold
// does not compile.
consteval std::size_t ControlIndex(std::string_view name)
{
    for (std::size_t index = 0; index < LoaderControls.size(); ++index) {
        if (LoaderControls[index].name == name)
            return index;
    }
    throw "no control of this name in LoaderControls";
}

namespace loadercontrols_checks {

constexpr bool takesFocus(ControlKind kind)
{
    return kind == ControlKind::TextBox || kind == ControlKind::PushButton
        || kind == ControlKind::Switch;
}

constexpr bool namesAreUnique()
{
    for (std::size_t control = 0; control < LoaderControls.size(); ++control) {
        for (std::size_t other = control + 1; other < LoaderControls.size(); ++other) {
            if (LoaderControls[control].name == LoaderControls[other].name)
                return false;
        }
        for (const SeatPlace &seat : SeatMap) {
            if (LoaderControls[control].name == seat.name)
                return false;
        }
    }
    return true;
}

constexpr std::size_t timesInFocusOrder(std::string_view name)
{
    std::size_t times = 0;
    for (std::string_view entry : FocusOrder)
        times += entry == name;
    return times;
}

// Every seat, box and button once, and nothing else: a name in the order is
// one of them, since the order is exactly as long as they are many.
constexpr bool focusOrderHoldsEachOnce()
{
    std::size_t focusable = 0;
    for (const SeatPlace &seat : SeatMap) {
        if (timesInFocusOrder(seat.name) != 1)
            return false;
        ++focusable;
    }
    for (const ControlPlace &control : LoaderControls) {
        if (timesInFocusOrder(control.name) != (takesFocus(control.kind) ? 1 : 0))
            return false;
        focusable += takesFocus(control.kind);
    }
    return focusable == FocusOrder.size();
}

// Only the boxes have a name of their own for a screen reader.
constexpr bool boxesAndOnlyBoxesHaveNames()
{
    for (const ControlPlace &control : LoaderControls) {
        if ((control.kind == ControlKind::TextBox) != (control.accessibleName != nullptr))
            return false;
    }
    return true;
}

} // namespace loadercontrols_checks

static_assert(loadercontrols_checks::namesAreUnique(), "two controls of the loader share a name");
static_assert(loadercontrols_checks::focusOrderHoldsEachOnce(),
              "FocusOrder must name every seat, box and button once, and nothing else");
static_assert(loadercontrols_checks::boxesAndOnlyBoxesHaveNames(),
              "every box, and nothing but a box, has an accessible name");

} // namespace tarvelle
