// The loader window driven as a user drives it: clicks on the seat map and the
// buttons, text typed into the boxes, the timer's ticks, and the file that
// Save leaves beside the program.

#include "windowfixture.h"

#include "form1.h"
#include "outlineline.h"
#include "seatbutton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

using namespace tarvelle;

namespace {

// Builds the loader window against a temporary program folder, drives it with simulated input, and
// checks what shows on screen, what the loading state holds and what Save writes. Tables at the
// top hold the expected layout and the box entries, and the _data slots turn them into rows that
// the test slot of the same name reads back with QFETCH. Input passes through click, type or
// enter, then refreshedCaption forces a refresh, so the caption can be compared without waiting
// for the timer. The tests share m_form, m_dir and m_messages, and each one creates its own window
// before it touches a control. Messages gather in m_messages, so a test that expects a second one
// clears the list first.
struct ControlPlace
{
    // The object name serves twice: as the tag of the test row and as the key that finds the
    // control in the window.
    const char *name;
    // Compared with the exact class name from the meta-object, so a seat that became a plain
    // QPushButton would fail even though a SeatButton can be used as one.
    const char *kind;
    const char *text;
    // In window coordinates, which holds because controlTable also requires each control to be a
    // direct child of the window.
    QRect geometry;
    bool transparent; // labels only: the outline shows through
};

// Every control of the loader window as the load step leaves it.
const ControlPlace controls[] = {
    {"clk1a", "SeatButton", "1A", {112, 120, 33, 25}, false},
    {"clk1b", "SeatButton", "1B", {112, 184, 33, 25}, false},
    {"clk2a", "SeatButton", "2A", {152, 120, 33, 25}, false},
    {"clk2b", "SeatButton", "2B", {152, 184, 33, 25}, false},
    {"clk3a", "SeatButton", "3A", {192, 120, 33, 25}, false},
    {"clk3B", "SeatButton", "3B", {192, 184, 33, 25}, false},
    {"clk4a", "SeatButton", "4A", {232, 120, 33, 25}, false},
    {"clk4b", "SeatButton", "4B", {232, 184, 33, 25}, false},
    {"clk5a", "SeatButton", "5A", {272, 120, 33, 25}, false},
    {"clk5b", "SeatButton", "5B", {272, 184, 33, 25}, false},
    {"clk6A", "SeatButton", "6A", {312, 120, 33, 25}, false},
    {"clk6B", "SeatButton", "6B", {312, 184, 33, 25}, false},
    {"clk7a", "SeatButton", "7A", {352, 120, 33, 25}, false},
    {"clk7b", "SeatButton", "7B", {352, 184, 33, 25}, false},
    {"clk8a", "SeatButton", "8A", {392, 120, 33, 25}, false},
    {"clk8b", "SeatButton", "8B", {392, 184, 33, 25}, false},
    {"clk9a", "SeatButton", "9A", {432, 120, 33, 25}, false},
    {"clk9b", "SeatButton", "9B", {432, 152, 33, 25}, false},
    {"clk9c", "SeatButton", "9C", {432, 184, 33, 25}, false},
    {"clkFA", "SeatButton", "FA", {56, 184, 33, 25}, false},
    {"lblCurrentWeight", "QLabel", "Current A/C Weight", {8, 8, 153, 17}, false},
    {"lblEmptyWeight", "QLabel", "A/C Empty Weight: 10593 lbs", {168, 8, 153, 17}, false},
    {"Check1", "QPushButton", "Include Fuel", {448, 8, 89, 17}, false},
    {"txtFuel", "QLineEdit", "5518", {544, 8, 33, 19}, false},
    {"Label9", "QLabel", "lbs", {584, 16, 17, 17}, false},
    {"Label3", "QLabel", "Avg. Passenger Weight", {0, 56, 121, 17}, false},
    {"txtAvgPassengerWeight", "QLineEdit", "84", {128, 56, 33, 19}, false},
    {"Label4", "QLabel", "kg", {160, 64, 17, 17}, true},
    {"Label6", "QLabel", "Avg. Crew Weight", {24, 80, 97, 17}, false},
    {"txtAvgCrewWeight", "QLineEdit", "81", {128, 80, 33, 19}, false},
    {"Label5", "QLabel", "kg", {160, 88, 17, 17}, false},
    {"Label7", "QLabel", "First Officer", {8, 120, 57, 17}, true},
    {"Label8", "QLabel", "Captain", {8, 200, 41, 17}, true},
    {"Label1", "QLabel", "Cargo Bay", {480, 160, 49, 17}, false},
    {"txtCargo", "QLineEdit", "", {536, 160, 33, 19}, false},
    {"Label2", "QLabel", "kg", {576, 160, 17, 17}, false},
    {"clkReset", "QPushButton", "Reset", {8, 224, 57, 17}, false},
    {"clkSave", "QPushButton", "Save", {80, 224, 57, 17}, false},
};

struct LinePlace
{
    // The row tag and the object name in one. It also goes into the list of names that
    // noOtherNamedControls expects.
    const char *name;
    // The end points are in window coordinates, not relative to the line's own widget. Their order
    // matters, since from() and to() are compared separately.
    QPoint from;
    QPoint to;
};

// The rows need no particular order, because the tests look lines up by name or sort the names
// first. Line7 and Line8 share x = 96 but stop at y = 160 and y = 176, which leaves a gap of 16
// pixels between them.
const LinePlace outline[] = {
    {"Line1", {8, 112}, {520, 112}},   {"Line4", {8, 216}, {520, 216}},
    {"Line2", {600, 152}, {520, 112}}, {"Line3", {520, 216}, {600, 176}},
    {"Line6", {600, 176}, {600, 152}}, {"Line5", {472, 216}, {472, 112}},
    {"Line7", {96, 120}, {96, 160}},   {"Line8", {96, 216}, {96, 176}},
};

// Upper and lower case are mixed here (clk3B, clk6A and clk6B next to clk3a) and must match the
// object names exactly, because Qt compares them with case. Tests that need all 20 seats loop over
// this list.
const char *const seatNames[]
    = {"clk1a", "clk1b", "clk2a", "clk2b", "clk3a", "clk3B", "clk4a", "clk4b", "clk5a", "clk5b",
       "clk6A", "clk6B", "clk7a", "clk7b", "clk8a", "clk8b", "clk9a", "clk9b", "clk9c", "clkFA"};

// Texts entered into a box, and what the window makes of them with seat 1A
// taken and the fuel in.
struct BoxEntry
{
    // The first half of the row tag; the way of entry is the second, as in "no-break space,
    // pasted".
    const char *what;
    const char *box;
    // A view carries its length, so a text with a NUL in the middle reaches the test whole. A
    // plain pointer would end at the NUL.
    std::u16string_view entered;
    std::u16string_view shown; // what the box holds and shows
    // Counts both crew members, converted as one sum: at 81 kg that is 162 kg or 357 lbs, not
    // twice 179. For this reason it can't be worked out from the crew field below by doubling.
    int weight; // the current weight, in lbs
    int passenger; // what Save writes, in lbs
    // The weight of one crew member, which Save writes on both the Captain's and the First
    // Officer's line.
    int crew;
    // Rounded to the nearest pound with the sign kept: -12.5 kg is -27.56 lbs and becomes -28.
    int cargo;
};

using namespace std::string_view_literals; // a NUL inside a text

// With an empty cargo box the weight is 16653 lbs: 10593 for the aircraft, 357 for the crew, 185
// for seat 1A and 5518 for the fuel. 84 kg of cargo adds 185 and gives 16838. The number is read
// from the start of the text up to the first character that doesn't belong to it, so "84 kg"
// counts as 84, "9 0" as 9, and a text without a leading number as 0. The fuel box is in pounds
// already and isn't converted.
const BoxEntry boxEntries[] = {
    // The cargo box as a user found it: a direction mark or override hides
    // in the text, a no-break space looks like the blank it is, full-width
    // digits look like the ones they stand for.
    {"right-to-left mark", "txtCargo", u"\u200F84", u"84", 16838, 185, 179, 185},
    {"right-to-left override", "txtCargo", u"\u202E48", u"48", 16759, 185, 179, 106},
    {"no-break space", "txtCargo", u"\u00A084", u" 84", 16838, 185, 179, 185},
    {"full-width digits", "txtCargo", u"\uFF11\uFF12\uFF13", u"123", 16924, 185, 179, 271},
    // Every other character that does not show, anywhere in the text.
    {"NUL between digits", "txtCargo", u"8\u00004"sv, u"84", 16838, 185, 179, 185},
    {"zero-width space between digits", "txtCargo", u"8\u200B4", u"84", 16838, 185, 179, 185},
    {"byte-order mark, joiners and isolates", "txtCargo", u"\uFEFF\u2066\u200D8\u200C4\u2069\u200E",
     u"84", 16838, 185, 179, 185},
    {"embeddings and a tab", "txtCargo", u"\u202A\t8\u202B4\u202C", u"84", 16838, 185, 179, 185},
    {"full-width sign and period", "txtCargo", u"\uFF0D\uFF11\uFF12\uFF0E\uFF15", u"-12.5", 16625,
     185, 179, -28},
    {"full-width plus, narrow no-break space", "txtCargo", u"\u202F\uFF0B\uFF19", u" +9", 16673,
     185, 179, 20},
    {"figure spaces", "txtCargo", u"\u2007\u200784", u"  84", 16838, 185, 179, 185},
    {"ideographic space, minus sign", "txtCargo", u"\u3000\u221212", u" -12", 16627, 185, 179, -26},
    // Text a user can see stays as it is and reads as it did.
    {"unit after the number", "txtCargo", u"84 kg", u"84 kg", 16838, 185, 179, 185},
    {"Arabic-Indic digits", "txtCargo", u"\u0668\u0664", u"\u0668\u0664", 16653, 185, 179, 0},
    {"letters and a full-width comma", "txtCargo", u"abc\uFF0C\u00E9", u"abc\uFF0C\u00E9", 16653,
     185, 179, 0},
    // The other boxes take text in the same way.
    {"passenger box", "txtAvgPassengerWeight", u"\u200E\uFF19\uFF10", u"90", 16666, 198, 179, 0},
    {"crew box", "txtAvgCrewWeight", u"\u202D9\u00A00", u"9 0", 16336, 185, 20, 0},
    {"crew box, full-width", "txtAvgCrewWeight", u"\u2068\uFF19\uFF10", u"90", 16693, 185, 198, 0},
    {"fuel box", "txtFuel", u"\u00A0\u200F5000", u" 5000", 16135, 185, 179, 0},
    {"fuel box, full-width", "txtFuel", u"\uFF16\uFF10\uFF10\uFF10", u"6000", 17135, 185, 179, 0},
};

// The name must match the file that Save writes, since most tests read the result through this
// path.
QString loadFilePath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("new_loads.txt"));
}

// Hidden and system entries are listed too, so a temporary file left behind by Save would show up
// in the comparison with the one expected name.
QStringList entriesOf(const QTemporaryDir &dir)
{
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The colour a grab shows at a point given in device-independent pixels.
QColor pixelAt(const QPixmap &grab, QPoint point)
{
    // On a scaled display the grab has more pixels than the widget has units, so the point has to
    // be scaled. Adding 0.5 aims at the middle of the unit: at a ratio of 1.5, x = 6 becomes 9.75
    // and reads column 9, away from the edge of its neighbour.
    const qreal ratio = grab.devicePixelRatio();
    const QPoint device(int((point.x() + 0.5) * ratio), int((point.y() + 0.5) * ratio));
    return grab.toImage().pixelColor(device);
}

QString describe(const QColor &color)
{
    return QStringLiteral("(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

} // namespace

// QtTest runs the private slots in the order of their declaration and calls name_data() before
// name(), once per row. A test that needs a shown window calls open(); one that only inspects the
// result of construction, or needs another program folder, makes the Form1 itself.
class Form1Test : public LoaderWindowTest
{
    Q_OBJECT

private slots:
    void controlTable_data();
    void controlTable();
    void noOtherNamedControls();
    void outlineLines_data();
    void outlineLines();
    void timer();
    void window();
    void buttonsAndLabels();

    void focusChain();

    void captionFits_data();
    void captionFits();

    void seatPainting_data();
    void seatPainting();

    void wholeSession();
    void referenceExample();

    void outOfRangeEntry_data();
    void outOfRangeEntry();
    void totalOutOfRangeIsNotTheFuel();
    void crewInRangeIsSavedWhileTheTotalIsNot();
    void refusedSeat_data();
    void refusedSeat();
    void refusedSave_data();
    void refusedSave();
    void resetEmptiesSeatMap();
    void crewWeightFromStartText();
    void boxTakesWhatItShows_data();
    void boxTakesWhatItShows();

    void workingDirectory_data();
    void workingDirectory();
    void missingProgramDirectory();

private:
    // False when the button isn't found or the click fails, so callers wrap it in QVERIFY.
    bool click(const char *name);
    // Only for text that the box keeps unchanged, because success means that the box holds exactly
    // this text afterwards. Use enter() where the box is expected to alter it.
    bool type(const char *box, const QString &text);
    // How text reaches a box.
    enum Entry { Typed, Pasted, FromInputMethod };
    // Selects all of a box's text and types `text` over it key by key, pastes
    // it from the clipboard with Ctrl+V, or commits it as an input method does.
    bool enter(const char *box, const QString &text, Entry how);
    // Reads the label as it stands. After an input the text is still the old one until a refresh
    // has run.
    QString caption() const { return control<QLabel>("lblCurrentWeight")->text(); }
    // The caption after one more tick of Timer1.
    QString refreshedCaption()
    {
        // Calls the refresh directly instead of waiting for the next 100 ms tick, so the caption
        // read below reflects the input made just before.
        m_form->refreshWeight();
        return caption();
    }
};

bool Form1Test::click(const char *name)
{
    // The lookup as a QPushButton comes first, so a name that belongs to a label or a box fails
    // here instead of being clicked without effect. Seats pass because they are push buttons as
    // well.
    return control<QPushButton>(name) && clickChild(m_form.get(), name);
}

// Replaces a box's text the way a user does: click into it, select all, type.
bool Form1Test::type(const char *box, const QString &text)
{
    // A missing box is reported as false, which fails the caller's QVERIFY rather than crashing on
    // a null pointer.
    auto *edit = control<QLineEdit>(box);
    if (!edit)
        return false;
    ::click(edit);
    // With everything selected, the first key replaces the old text. Without it the new text would
    // be inserted into the old one, such as 250 into 84.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty text sends no key at all and would leave the selection in place, so emptying
    // a box needs a key of its own.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    // Catches a box that dropped or changed a character. Otherwise the weights checked later would
    // be those of another text.
    return edit->text() == text;
}

bool Form1Test::enter(const char *box, const QString &text, Entry how)
{
    // Unlike type(), the result says only that the text was delivered. What the box made of it is
    // for the caller to compare, since hidden characters are meant to disappear.
    auto *edit = control<QLineEdit>(box);
    if (!edit)
        return false;
    ::click(edit);
    // The selection matters to all three ways: a key press, a paste and a commit each replace the
    // selected text.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (how == FromInputMethod) {
        // The whole text arrives in a single event, with no key press and no paste. A filter that
        // watched only those two would miss it.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // sendEvent delivers before it returns, so the event can live on the stack and the box is
        // up to date when the caller reads it.
        QApplication::sendEvent(edit, &commit);
        return true;
    }
    if (how == Pasted) {
        QGuiApplication::clipboard()->setText(text);
        // A clipboard that gives back something else would make the paste a test of another text,
        // so the step fails here instead of later with a puzzling weight.
        if (QGuiApplication::clipboard()->text() != text)
            return false;
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        return true;
    }
    // One key event for each character, as a keyboard layout or an input
    // method sends it; ASCII with its own key.
    for (const char32_t character : text.toUcs4()) {
        // toUcs4 splits by code point, so a character outside the basic plane would be sent as one
        // key event and not as two halves of a surrogate pair.
        const QString typed = QString::fromUcs4(&character, 1);
        // Printable ASCII from "!" to "~" has a Qt key of its own. Blanks, control characters and
        // everything beyond go out as bare text with Key_unknown. For the tab this is essential:
        // as Key_Tab it would move the focus to the next control instead of reaching the box as a
        // character.
        if (character > U' ' && character < 0x7f)
            QTest::keyClicks(edit, typed);
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, typed, Qt::NoModifier);
    }
    return true;
}

void Form1Test::controlTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("transparent");
    // One row per control, tagged with its object name. The test finds its control by that tag, so
    // the name needs no column.
    for (const ControlPlace &place : controls) {
        QTest::newRow(place.name) << QString::fromLatin1(place.kind)
                                  << QString::fromLatin1(place.text) << place.geometry
                                  << place.transparent;
    }
}

void Form1Test::controlTable()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    QFETCH(bool, transparent);

    // Straight after the load step: no tick has run yet.
    m_form = std::make_unique<Form1>(m_dir->path());
    // Looked up as a plain QWidget, so a control of the wrong class is still found and the class
    // comparison below names both classes.
    auto *widget = control<QWidget>(QTest::currentDataTag());
    QVERIFY2(widget, QTest::currentDataTag());
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->geometry(), geometry);
    // A control inside some other container could have the right numbers and still sit in the
    // wrong place, so the parent is checked along with the geometry.
    QCOMPARE(widget->parentWidget(), m_form.get());

    // Seats and ordinary buttons both take the push button branch; what is particular to seats is
    // checked further down.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        // A label that fills its background hides the outline beneath it. Only those marked
        // transparent in the table, such as Label7 and Label8, may let it through.
        QCOMPARE(label->autoFillBackground(), !transparent);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        QCOMPARE(edit->text(), text);
    }

    // The occupied state lives in the colour and not in a checked state, so a seat must not be
    // checkable as well: the two could disagree.
    if (auto *seat = qobject_cast<SeatButton *>(widget)) {
        QCOMPARE(seat->color(), EmptySeatColor);
        QCOMPARE(seat->isCheckable(), false);
    }
    // Only the two weight labels have names that begin with "lbl", and both are drawn in green.
    // The match is case-sensitive, so Label1 to Label9 aren't touched by it.
    if (widget->objectName().startsWith(QLatin1String("lbl"))) {
        QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    }
    if (widget->objectName() == QLatin1String("Check1")) {
        auto *fuelSwitch = qobject_cast<QPushButton *>(widget);
        // Include Fuel is a push button that stays down. It starts switched out, which is why the
        // start weight is 10950 lbs without the 5518 lbs in the fuel box.
        QVERIFY(fuelSwitch->isCheckable());
        QVERIFY(!fuelSwitch->isChecked());
    }
}

// A control nobody placed (or one placed twice) would sit somewhere on the
// map unchecked: the named children are exactly the table.
void Form1Test::noOtherNamedControls()
{
    m_form = std::make_unique<Form1>(m_dir->path());
    QStringList expected;
    for (const ControlPlace &place : controls)
        expected << QLatin1String(place.name);
    for (const LinePlace &line : outline)
        expected << QLatin1String(line.name);
    expected << QStringLiteral("Timer1");
    // 38 controls, 8 lines and the timer. The count is a check on the tables themselves: a row
    // removed by mistake is noticed even if the control has gone from the window too. It has to
    // change whenever a control is added.
    QCOMPARE(expected.size(), 47);

    QStringList found;
    // Only direct children are searched, so the helper objects that Qt creates inside the line
    // edits don't count.
    for (QObject *child : m_form->findChildren<QObject *>(Qt::FindDirectChildrenOnly)) {
        // Names that begin with "qt_" belong to Qt's own objects, and children without a name
        // can't be matched with a table row.
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
            found << child->objectName();
    }
    // Both lists are sorted, since the order in which the children were created plays no part.
    // Duplicates stay in, so a name used twice still makes the comparison fail.
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
}

void Form1Test::outlineLines_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    for (const LinePlace &line : outline)
        QTest::newRow(line.name) << line.from << line.to;
}

void Form1Test::outlineLines()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    m_form = std::make_unique<Form1>(m_dir->path());
    auto *line = control<OutlineLine>(QTest::currentDataTag());
    QVERIFY2(line, QTest::currentDataTag());
    QCOMPARE(line->from(), from);
    QCOMPARE(line->to(), to);
    // The line is drawn inside its own box, so both ends must lie in it.
    QVERIFY(line->geometry().contains(from));
    // The box of a slanted line covers far more than the line. Line3 spans 520 to 600 across and
    // 176 to 216 down and so overlaps the lowest rows of txtCargo, which reach 178. This is why
    // the checks below require the lines to take neither the focus nor the mouse.
    QVERIFY(line->geometry().contains(to));
    QCOMPARE(line->focusPolicy(), Qt::NoFocus);
    QVERIFY(line->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void Form1Test::timer()
{
    m_form = std::make_unique<Form1>(m_dir->path());
    // The timer is a direct part of the window under this name, and it runs from construction on;
    // nobody has to show the window to start it.
    auto *timer = m_form->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 100);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
}

void Form1Test::window()
{
    m_form = std::make_unique<Form1>(m_dir->path());
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tarvelle Cabrisan"));
    QCOMPARE(m_form->size(), QSize(604, 244));
    // Equal minimum and maximum sizes are what makes the window fixed. The current size alone
    // would pass for a window that the user can drag larger.
    QCOMPARE(m_form->minimumSize(), QSize(604, 244));
    QCOMPARE(m_form->maximumSize(), QSize(604, 244));
    const Qt::WindowFlags flags = m_form->windowFlags();
    QCOMPARE(m_form->windowType(), Qt::Window);
    // A fixed window has no use for minimise and maximise here, while the close button and the
    // system menu must stay, so all four hints are checked one by one.
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));

    // Shown, it keeps its size: nothing in it asks for more room.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->size(), QSize(604, 244));

    // The icon that start-up sets reaches the open window, every size of it
    // from the program's resources.
    SetWindowIcon();
    // The window sets no icon of its own in this test, so windowIcon() falls back on the one of
    // the application. That is how an icon set after the window was opened still reaches it.
    const QList<QSize> sizes = m_form->windowIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 64})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    QVERIFY(!m_form->windowIcon().pixmap(QSize(32, 32)).toImage().isNull());
    // The application icon is shared by the whole process, so it is taken away again for the tests
    // that follow.
    QApplication::setWindowIcon(QIcon());
}

// Return must not press a button behind the user's back, and no caption
// carries a mnemonic that would hide a letter.
void Form1Test::buttonsAndLabels()
{
    m_form = std::make_unique<Form1>(m_dir->path());
    const QList<QPushButton *> buttons = m_form->findChildren<QPushButton *>();
    // 20 seats, Include Fuel, Reset and Save. The count keeps the loop below from passing because
    // it found no buttons.
    QCOMPARE(buttons.size(), 23);
    for (QPushButton *button : buttons) {
        // Both properties matter: in a dialog an auto-default button becomes the default as soon
        // as it gets the focus, and Return would then press it.
        QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
        QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
        QVERIFY2(!button->text().contains(QLatin1Char('&')), qPrintable(button->objectName()));
    }
    for (QLabel *label : m_form->findChildren<QLabel *>()) {
        QVERIFY2(!label->text().contains(QLatin1Char('&')), qPrintable(label->objectName()));
        // Labels stay out of the tab order, which focusChain relies on when it counts 27 stops.
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
}

void Form1Test::focusChain()
{
    QVERIFY(open());
    // The order isn't that of the control table: clkFA comes after the crew weight box and not
    // after the other seats. The chain holds the 23 buttons and the 4 boxes.
    const QStringList chain = {
        "clk1a",
        "clk1b",
        "clk2a",
        "clk2b",
        "clk3a",
        "clk3B",
        "clk4a",
        "clk4b",
        "clk5a",
        "clk5b",
        "clk6A",
        "clk6B",
        "clk7a",
        "clk7b",
        "clk8a",
        "clk8b",
        "clk9a",
        "clk9b",
        "clk9c",
        "txtCargo",
        "clkReset",
        "txtAvgPassengerWeight",
        "txtAvgCrewWeight",
        "clkFA",
        "clkSave",
        "Check1",
        "txtFuel",
    };
    QCOMPARE(chain.size(), 27);
    // A window gets its focus some time after it is shown, so the test waits for it. Without the
    // wait the next line could dereference a null pointer.
    QVERIFY(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
    QCOMPARE(QApplication::focusWidget()->objectName(), chain.first());

    // The loop runs one step past the end, where step 27 % 27 is 0. This proves that Tab on
    // txtFuel leads back to clk1a, and it leaves the focus there for the way back.
    for (qsizetype step = 1; step <= chain.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), chain[step % chain.size()]);
    }
    // And backwards, from clk1a round to txtFuel and on.
    for (qsizetype step = chain.size() - 1; step >= 0; --step) {
        // The first step goes from clk1a to index 26, txtFuel, and the last one ends on clk1a
        // again. qsizetype is signed, so the condition step >= 0 can end the loop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), chain[step]);
    }
}

void Form1Test::captionFits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    for (const ControlPlace &place : controls) {
        // Boxes are left out because a line edit scrolls a text that is too long, while a label or
        // a button cuts it off.
        if (QByteArray(place.kind) != "QLineEdit")
            QTest::newRow(place.name)
                << QString::fromLatin1(place.name) << QString::fromLatin1(place.text);
    }
    // The widest captions the weight labels ever show.
    QTest::newRow("lowest weight")
        << QStringLiteral("lblCurrentWeight") << QStringLiteral("Current A/C Weight: -32768 lbs");
    // The sign makes -32768 one character longer, but the width depends on the font, so both ends
    // of the range are measured.
    QTest::newRow("highest weight")
        << QStringLiteral("lblCurrentWeight") << QStringLiteral("Current A/C Weight: 32767 lbs");
    QTest::newRow("out of range") << QStringLiteral("lblCurrentWeight")
                                  << QStringLiteral("Current A/C Weight: out of range");
    QTest::newRow("empty weight") << QStringLiteral("lblEmptyWeight")
                                  << QStringLiteral("A/C Empty Weight: 10593 lbs");
}

void Form1Test::captionFits()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // The window isn't shown: font and size are both set by the constructor, and the text is
    // measured without being put into the control.
    m_form = std::make_unique<Form1>(m_dir->path());
    auto *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    const QFontMetrics metrics(widget->font());
    // Measured in the font of the control itself. A seat is 33 pixels wide, so with the margin its
    // caption may take up 29.
    const int advance = metrics.horizontalAdvance(text);
    // A button's face is framed by the style; leave it two pixels on each side.
    const int margin = qobject_cast<QPushButton *>(widget) ? 4 : 0;
    QVERIFY2(advance + margin <= widget->width(),
             qPrintable(QStringLiteral("\"%1\" is %2 px wide in a %3 px box")
                            .arg(text)
                            .arg(advance)
                            .arg(widget->width())));
    QVERIFY2(metrics.height() <= widget->height(),
             qPrintable(QStringLiteral("\"%1\" is %2 px high in a %3 px box")
                            .arg(text)
                            .arg(metrics.height())
                            .arg(widget->height())));
}

void Form1Test::seatPainting_data()
{
    QTest::addColumn<QString>("description");
    for (const char *name : seatNames) {
        const QString seat = QString::fromLatin1(name);
        // The seat's description comes from its object name: "clk3B" without its first three
        // characters gives "Seat 3B", and "clk1a" becomes "Seat 1A" in capitals. The flight
        // attendant's seat doesn't follow this pattern.
        QTest::newRow(name) << (seat == QLatin1String("clkFA")
                                    ? QStringLiteral("Flight attendant seat")
                                    : QStringLiteral("Seat ") + seat.mid(3).toUpper());
    }
}

void Form1Test::seatPainting()
{
    QFETCH(QString, description);
    QVERIFY(open());
    auto *seat = control<SeatButton>(QTest::currentDataTag());
    QVERIFY(seat);

    // Points of the face inside the focus ring, away from the caption.
    const QList<QPoint> face = {
        {6, seat->height() / 2}, {seat->width() - 7, seat->height() / 2}, {seat->width() / 2, 6}};
    auto checkFace = [&](const QColor &expected) {
        // A new grab for every call, since the colour changes between calls. One wrong point is
        // enough to fail, and the warning tells which one and what colour it had.
        const QPixmap grab = seat->grab();
        for (const QPoint &point : face) {
            const QColor shown = pixelAt(grab, point);
            if (shown != expected) {
                qWarning("at (%d,%d): %s", point.x(), point.y(), qPrintable(describe(shown)));
                return false;
            }
        }
        return true;
    };

    // The painted colour, the tooltip and the accessible description are checked together, because
    // red and green alone don't tell everyone whether a seat is taken.
    QVERIFY(checkFace(QColor(255, 0, 0)));
    QCOMPARE(seat->toolTip(), description + QStringLiteral(": empty"));
    QCOMPARE(seat->accessibleDescription(), description + QStringLiteral(": empty"));

    ::click(seat);
    QCOMPARE(seat->color(), OccupiedSeatColor);
    QVERIFY(checkFace(QColor(0, 255, 0)));
    QCOMPARE(seat->toolTip(), description + QStringLiteral(": occupied"));
    QCOMPARE(seat->accessibleDescription(), description + QStringLiteral(": occupied"));
    QCOMPARE(m_form->loadingState().PassengerCount, Weight(1));

    ::click(seat);
    // The second click must undo everything the first one did, the passenger count included. A
    // seat that only ever counted up would look right and weigh wrong.
    QCOMPARE(seat->color(), EmptySeatColor);
    QVERIFY(checkFace(QColor(255, 0, 0)));
    QCOMPARE(seat->toolTip(), description + QStringLiteral(": empty"));
    QCOMPARE(m_form->loadingState().PassengerCount, Weight(0));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

void Form1Test::wholeSession()
{
    QVERIFY(open());
    // Timer1 refreshes the display by itself; from here on the test ticks it
    // directly, so that a wrong weight fails at once instead of after a wait.
    const QString settled = QStringLiteral("Current A/C Weight: 10950 lbs");
    // This is the one place where the running timer itself is proved to refresh the caption. 10950
    // is 10593 for the aircraft and 357 for the crew.
    QVERIFY2(QTest::qWaitFor([&] { return caption() == settled; }, 2000), qPrintable(caption()));

    // 84 kg is 185 lbs a passenger.
    QVERIFY(click("clk1a"));
    QVERIFY(click("clk1b"));
    QVERIFY(click("clk2a"));
    // Each passenger is rounded before the sum: 3 times 185 is 555, and 10950 + 555 = 11505.
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 11505 lbs"));

    QVERIFY(click("Check1"));
    QVERIFY(control<QPushButton>("Check1")->isChecked());
    // The start text of the fuel box, 5518 lbs, is added unconverted: 11505 + 5518 = 17023.
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 17023 lbs"));

    // 250 kg of cargo is 551 lbs.
    QVERIFY(type("txtCargo", QStringLiteral("250")));
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 17574 lbs"));

    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    // The stations are numbered without gaps: taken seats first, then the Captain, the First
    // Officer and the cargo bay. With three passengers the Captain is therefore number 3. Lines
    // end in CR LF on every platform, and the comparison is made byte by byte.
    QCOMPARE(readFile(loadFilePath(*m_dir)),
             QByteArray("station_load.0=185.000, 20.250, 2.250, 1.750 // Seat 1A\r\n"
                        "station_load.1=185.000, 20.250, -2.250, 1.750 // Seat 1B\r\n"
                        "station_load.2=185.000, 15.750, 2.250, 1.750 // Seat 2A\r\n"
                        "station_load.3=179.000, 27.000, -2.250, 1.750 // Captain\r\n"
                        "station_load.4=179.000, 27.000, 2.250, 1.750 // First Officer\r\n"
                        "station_load.5=551.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n"));

    // A new passenger weight (100 kg, 220 lbs) applies to every seat at the next
    // seat click; fuel switched out again, and less of it, is no longer counted.
    QVERIFY(type("txtAvgPassengerWeight", QStringLiteral("100")));
    // The fourth passenger brings the new weight into force for the three seated earlier too: 4
    // times 220 is 880. Typing alone doesn't do that.
    QVERIFY(click("clk9b"));
    QVERIFY(type("txtFuel", QStringLiteral("1000")));
    // 10950 + 880 for the passengers + 551 for the cargo + 1000 for the fuel is 13381. Switching
    // the fuel out below takes off just that 1000.
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 13381 lbs"));
    QVERIFY(click("Check1"));
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 12381 lbs"));
    // And the crew at 90 kg (198 lbs each, 397 lbs both as one sum).
    QVERIFY(type("txtAvgCrewWeight", QStringLiteral("90")));
    // The crew weight counts without a seat click: 12381 - 357 + 397 = 12421.
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 12421 lbs"));

    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    // The second Save replaces the file completely. With one passenger more, the crew and cargo
    // lines move up a number each, so appended or leftover lines would show at once.
    QCOMPARE(readFile(loadFilePath(*m_dir)),
             QByteArray("station_load.0=220.000, 20.250, 2.250, 1.750 // Seat 1A\r\n"
                        "station_load.1=220.000, 20.250, -2.250, 1.750 // Seat 1B\r\n"
                        "station_load.2=220.000, 15.750, 2.250, 1.750 // Seat 2A\r\n"
                        "station_load.3=220.000, -15.750, 0.000, 1.750 // Seat 9B\r\n"
                        "station_load.4=198.000, 27.000, -2.250, 1.750 // Captain\r\n"
                        "station_load.5=198.000, 27.000, 2.250, 1.750 // First Officer\r\n"
                        "station_load.6=551.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n"));
    // Two saves leave a single file, with no temporary or backup copy next to it.
    QCOMPARE(entriesOf(*m_dir), QStringList {QStringLiteral("new_loads.txt")});
}

void Form1Test::referenceExample()
{
    QVERIFY(open());
    for (const char *seat : {"clk1a", "clk1b", "clk2b", "clk5a", "clk9b", "clk9c", "clkFA"})
        QVERIFY(click(seat));
    QVERIFY(type("txtCargo", QStringLiteral("250")));
    // Seven seats at 185 lbs, the flight attendant among them.
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 12796 lbs"));
    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    const QByteArray expected = readFile(QStringLiteral(TARVELLE_TEST_DATA "/example_loads.txt"));
    // Pins the reference itself. A missing or altered copy, for example one with its CR LF line
    // ends converted, stops the test here and not as a difference in what Save wrote.
    QCOMPARE(expected.size(), 599);
    QCOMPARE(readFile(loadFilePath(*m_dir)), expected);
}

void Form1Test::outOfRangeEntry_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("includeFuel");
    QTest::addColumn<QString>("shown"); // the caption while the text is in the box
    QTest::addColumn<QString>("toolTip");

    // Weights must fit the range from -32768 to 32767. A single entry can leave it, or the total
    // can while every entry fits, and the tooltip has to say which of the two it was.
    const QString outOfRange = QStringLiteral("Current A/C Weight: out of range");
    const QString crew = QStringLiteral("The average crew weight is out of range.");
    const QString cargo = QStringLiteral("The cargo entry is out of range.");
    const QString fuel = QStringLiteral("The fuel entry is out of range.");
    const QString above = QStringLiteral("The total weight is out of range: above 32767 lbs.");
    const QString below = QStringLiteral("The total weight is out of range: below -32768 lbs.");

    // One crew member of 15000 kg does not fit; of 8000 kg (17637 lbs) he does,
    // and only the two together with the aircraft pass the range.
    QTest::newRow("crew") << "txtAvgCrewWeight"
                          << "15000" << false << outOfRange << crew;
    QTest::newRow("crew in range, total not") << "txtAvgCrewWeight"
                                              << "8000" << false << outOfRange << above;
    QTest::newRow("crew in range, total below") << "txtAvgCrewWeight"
                                                << "-14000" << false << outOfRange << below;
    // 14864 kg is the smallest whole number that doesn't fit: 14863 kg is 32767.3 lbs and rounds
    // to 32767, while 14864 kg is 32769.5 lbs.
    QTest::newRow("cargo") << "txtCargo"
                           << "14864" << false << outOfRange << cargo;
    QTest::newRow("cargo below range") << "txtCargo"
                                       << "-14864" << false << outOfRange << cargo;
    // 10000 kg is 22046 lbs and fits, but with 10950 lbs it comes to 32996.
    QTest::newRow("cargo in range, total not") << "txtCargo"
                                               << "10000" << false << outOfRange << above;
    // The fuel is not counted while Include Fuel is off: the weight shows, with a warning.
    QTest::newRow("fuel, switched out")
        << "txtFuel"
        << "40000" << false << QStringLiteral("Current A/C Weight: 10950 lbs")
        << QStringLiteral("The fuel entry is out of range; it is not counted while Include Fuel "
                          "is off.");
    QTest::newRow("fuel, switched in") << "txtFuel"
                                       << "40000" << true << outOfRange << fuel;
    // 30000 fits the range by itself, but with 10950 it comes to 40950, so the total is blamed and
    // not the fuel entry.
    QTest::newRow("fuel in range, total not") << "txtFuel"
                                              << "30000" << true << outOfRange << above;
}

void Form1Test::outOfRangeEntry()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, includeFuel);
    QFETCH(QString, shown);
    QFETCH(QString, toolTip);

    QVERIFY(open());
    if (includeFuel)
        QVERIFY(click("Check1"));
    const QString startCaption = includeFuel ? QStringLiteral("Current A/C Weight: 16468 lbs")
                                             : QStringLiteral("Current A/C Weight: 10950 lbs");
    QCOMPARE(refreshedCaption(), startCaption);
    // Taken after a good refresh, so it holds the last valid weights to compare with later.
    const LoadingState before = m_form->loadingState();
    auto *label = control<QLabel>("lblCurrentWeight");
    QCOMPARE(label->toolTip(), QString());

    // Remembers the start text so that the entry can be put right at the end. For txtCargo it is
    // empty, a case that type() handles with its Backspace.
    const QString goodText = control<QLineEdit>(qPrintable(box))->text();
    QVERIFY(type(qPrintable(box), text));
    QCOMPARE(refreshedCaption(), shown);
    QCOMPARE(label->toolTip(), toolTip);
    // More ticks change nothing and never open a message.
    m_form->refreshWeight();
    m_form->refreshWeight();
    QCOMPARE(caption(), shown);
    QCOMPARE(label->toolTip(), toolTip);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    // A failed refresh stores nothing, not even the parts that fit. With 10000 kg of cargo the
    // entry itself is in range, yet CargoWeight keeps its earlier value because the total isn't.
    QCOMPARE(m_form->loadingState().CurrentWeight, before.CurrentWeight);
    QCOMPARE(m_form->loadingState().CargoWeight, before.CargoWeight);
    QCOMPARE(m_form->loadingState().FuelWeight, before.FuelWeight);

    QVERIFY(type(qPrintable(box), goodText));
    // Recovery needs nothing but a valid text and a tick: the caption returns and the tooltip is
    // empty again.
    QCOMPARE(refreshedCaption(), startCaption);
    QCOMPARE(label->toolTip(), QString());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

void Form1Test::totalOutOfRangeIsNotTheFuel()
{
    // Every seat taken, the fuel in and 6000 kg of cargo: each entry fits on
    // its own, so the tooltip blames the total and not the fuel added last.
    QVERIFY(open());
    for (const char *seat : seatNames)
        QVERIFY(click(seat));
    QVERIFY(click("Check1"));
    QVERIFY(type("txtCargo", QStringLiteral("6000")));
    // 20 seats are 3700 lbs and 6000 kg of cargo is 13228 lbs: 10950 + 3700 + 13228 = 27878. The
    // fuel lifts that to 33396, above 32767.
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: out of range"));
    QCOMPARE(control<QLabel>("lblCurrentWeight")->toolTip(),
             QStringLiteral("The total weight is out of range: above 32767 lbs."));
    QVERIFY(click("Check1"));
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 27878 lbs"));
    QCOMPARE(control<QLabel>("lblCurrentWeight")->toolTip(), QString());
}

void Form1Test::crewInRangeIsSavedWhileTheTotalIsNot()
{
    // 8000 kg a crew member: the display is out of range, and Save writes the
    // crew member's 17637 lbs, which fits.
    QVERIFY(open());
    QVERIFY(type("txtAvgCrewWeight", QStringLiteral("8000")));
    // Two members of 8000 kg are 35274 lbs together, which is too much before the aircraft is even
    // added. Save never needs that sum, as each member has a line of his own.
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: out of range"));
    QCOMPARE(control<QLabel>("lblCurrentWeight")->toolTip(),
             QStringLiteral("The total weight is out of range: above 32767 lbs."));
    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    QCOMPARE(readFile(loadFilePath(*m_dir)),
             QByteArray("station_load.0=17637.000, 27.000, -2.250, 1.750 // Captain\r\n"
                        "station_load.1=17637.000, 27.000, 2.250, 1.750 // First Officer\r\n"
                        "station_load.2=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n"));
}

void Form1Test::refusedSeat_data()
{
    QTest::addColumn<QStringList>("seated"); // clicked first, at 84 kg
    QTest::addColumn<QString>("passengerText");
    QTest::addColumn<QStringList>("thenSeated"); // clicked at the new weight
    QTest::addColumn<QString>("refusedSeat");
    QTest::addColumn<QString>("message");

    // The two messages tell apart a passenger who is too heavy alone and a total that is too
    // heavy. %1 takes the name of the seat that was clicked.
    const QString onePassenger = QStringLiteral(
        "One passenger's weight is out of range, so %1 was left as it was. Check the average "
        "passenger weight.");
    const QString total = QStringLiteral(
        "The passengers' total weight is out of range, so %1 was left as it was. Check the "
        "average passenger weight.");
    // The passenger weight is read at a seat click only, so the bad text does no harm until clk1a
    // is clicked.
    QTest::newRow("average out of range") << QStringList() << "14864" << QStringList() << "clk1a"
                                          << onePassenger.arg(QStringLiteral("Seat 1A"));
    // 7500 kg is 16535 lbs: one seat fits, two do not.
    QTest::newRow("sum out of range") << QStringList() << "7500" << QStringList {"clk9b"} << "clkFA"
                                      << total.arg(QStringLiteral("Flight attendant seat"));
    // Leaving a seat can be refused too, because every click weighs the remaining passengers at
    // the weight now in the box. Here one remains, and at 14864 kg he doesn't fit.
    QTest::newRow("leaving a seat") << QStringList {"clk1a", "clk3B"} << "14864" << QStringList()
                                    << "clk3B" << onePassenger.arg(QStringLiteral("Seat 3B"));
    // 8000 kg is 17637 lbs: leaving one of three seats leaves two, too heavy together.
    QTest::newRow("leaving a seat, sum out of range")
        << QStringList {"clk1a", "clk2a", "clk3a"} << "8000" << QStringList() << "clk1a"
        << total.arg(QStringLiteral("Seat 1A"));
}

void Form1Test::refusedSeat()
{
    QFETCH(QStringList, seated);
    QFETCH(QString, passengerText);
    QFETCH(QStringList, thenSeated);
    QFETCH(QString, refusedSeat);
    QFETCH(QString, message);

    QVERIFY(open());
    for (const QString &name : seated)
        QVERIFY(click(qPrintable(name)));
    QVERIFY(type("txtAvgPassengerWeight", passengerText));
    for (const QString &name : thenSeated)
        QVERIFY(click(qPrintable(name)));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    // Taken after the setup clicks, since those may change the weights. In the row with 7500 kg it
    // already holds one passenger at 16535 lbs.
    const LoadingState before = m_form->loadingState();
    auto *seat = control<SeatButton>(qPrintable(refusedSeat));
    QVERIFY(seat);
    const SeatColor colorBefore = seat->color();
    const QString tooltipBefore = seat->toolTip();

    ::click(seat);
    // One click gives one message. Its parent is the loader window, so the dialog belongs to the
    // window the user is working in.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().parent, m_form.get());
    QCOMPARE(m_messages.first().text, message);
    // Colour, tooltip, count and weights must stay together. If the colour alone had changed, the
    // next click on this seat would count in the wrong direction.
    QCOMPARE(seat->color(), colorBefore);
    QCOMPARE(seat->toolTip(), tooltipBefore);
    QCOMPARE(m_form->loadingState().PassengerCount, before.PassengerCount);
    QCOMPARE(m_form->loadingState().PassengerWeight, before.PassengerWeight);
    QCOMPARE(m_form->loadingState().AvgPassengerWeight, before.AvgPassengerWeight);

    // The display still shows the weight of the seats that were taken.
    const int expected = 10950 + before.PassengerWeight;
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: %1 lbs").arg(expected));
}

void Form1Test::refusedSave_data()
{
    QTest::addColumn<QString>("box"); // empty: the file's place is taken by a folder
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");

    QTest::newRow("cargo out of range") << "txtCargo"
                                        << "14864"
                                        << "cargo weight";
    QTest::newRow("cargo below range") << "txtCargo"
                                       << "-14864"
                                       << "cargo weight";
    QTest::newRow("crew out of range") << "txtAvgCrewWeight"
                                       << "20000"
                                       << "crew weight";
    QTest::newRow("file is a folder") << ""
                                      << ""
                                      << "";
}

void Form1Test::refusedSave()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, reason);

    QVERIFY(open());
    QVERIFY(click("clk2b"));
    const QString path = loadFilePath(*m_dir);
    QByteArray earlier;
    if (box.isEmpty()) {
        // A folder with the file's name can't be opened for writing, so Save fails here on every
        // platform without any change of access rights.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("new_loads.txt")));
    } else {
        QVERIFY(click("clkSave"));
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
        // A good file is saved first, so that the test can tell a refused Save that left it alone
        // from one that emptied or shortened it.
        earlier = readFile(path);
        QVERIFY(earlier.startsWith("station_load.0=185.000, 15.750, -2.250"));
        QVERIFY(type(qPrintable(box), text));
    }

    QVERIFY(click("clkSave"));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().parent, m_form.get());
    QVERIFY2(m_messages.first().text.contains(QStringLiteral("new_loads.txt")),
             qPrintable(m_messages.first().text));
    QVERIFY2(m_messages.first().text.contains(reason), qPrintable(m_messages.first().text));
    // A refused Save may not leave a temporary file either; the folder holds what it held before.
    QCOMPARE(entriesOf(*m_dir), QStringList {QStringLiteral("new_loads.txt")});
    if (box.isEmpty())
        QVERIFY(QFileInfo(path).isDir());
    else
        QCOMPARE(readFile(path), earlier);

    // Mended, the next Save writes.
    m_messages.clear();
    if (box.isEmpty())
        QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("new_loads.txt")));
    else
        QVERIFY(type(qPrintable(box),
                     box == QLatin1String("txtCargo") ? QString() : QStringLiteral("81")));
    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    QCOMPARE(readFile(path),
             QByteArray("station_load.0=185.000, 15.750, -2.250, 1.750 // Seat 2B\r\n"
                        "station_load.1=179.000, 27.000, -2.250, 1.750 // Captain\r\n"
                        "station_load.2=179.000, 27.000, 2.250, 1.750 // First Officer\r\n"
                        "station_load.3=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n"));
}

void Form1Test::resetEmptiesSeatMap()
{
    QVERIFY(open());
    for (const char *seat : {"clk1a", "clk5b", "clk9b", "clkFA"})
        QVERIFY(click(seat));
    // Like any new passenger weight it waits for a seat click, which clk8a below supplies. Five
    // passengers at 198 lbs are 990, and 10950 + 990 = 11940.
    QVERIFY(type("txtAvgPassengerWeight", QStringLiteral("90")));
    QVERIFY(click("clk8a"));
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 11940 lbs"));
    const LoadingState before = m_form->loadingState();

    QVERIFY(click("clkReset"));
    for (const char *name : seatNames) {
        auto *seat = control<SeatButton>(name);
        // Compared inside QVERIFY2 so that a failure names the seat; the tag of a test row can't
        // do that in a loop.
        QVERIFY2(seat->color() == EmptySeatColor, name);
        QVERIFY2(seat->toolTip().endsWith(QStringLiteral(": empty")), name);
        // The pixel is read as well as the colour value, because a seat could be reset in the
        // state and never be repainted.
        QCOMPARE(pixelAt(seat->grab(), QPoint(4, seat->height() / 2)), QColor(255, 0, 0));
    }
    QCOMPARE(m_form->loadingState().PassengerCount, Weight(0));
    QCOMPARE(m_form->loadingState().PassengerWeight, Weight(0));
    // Reset empties the seats and nothing else. The average weights, the crew and the texts in all
    // four boxes stay as the user left them.
    QCOMPARE(m_form->loadingState().AvgPassengerWeight, before.AvgPassengerWeight);
    QCOMPARE(m_form->loadingState().CrewWeight, before.CrewWeight);
    QCOMPARE(control<QLineEdit>("txtAvgPassengerWeight")->text(), QStringLiteral("90"));
    QCOMPARE(control<QLineEdit>("txtAvgCrewWeight")->text(), QStringLiteral("81"));
    QCOMPARE(control<QLineEdit>("txtFuel")->text(), QStringLiteral("5518"));
    QCOMPARE(control<QLineEdit>("txtCargo")->text(), QString());
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 10950 lbs"));

    // The seat map starts afresh: one click is one passenger at the kept weight.
    QVERIFY(click("clk5b"));
    // Starting from 0, the click gives 1. A seat still counted as taken would bring the count down
    // instead. 10950 + 198 = 11148.
    QCOMPARE(m_form->loadingState().PassengerCount, Weight(1));
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 11148 lbs"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

void Form1Test::crewWeightFromStartText()
{
    QVERIFY(open());
    // Nothing has been typed, so the 179 lbs come from the 81 kg that the box starts with. A crew
    // weight set only when the text changes would still be 0 here.
    QCOMPARE(m_form->loadingState().CrewWeight, Weight(179));
    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    // Empty seats get no line, while the crew and the cargo bay are written in any case, the cargo
    // with 0.000 when its box is empty.
    QCOMPARE(readFile(loadFilePath(*m_dir)),
             QByteArray("station_load.0=179.000, 27.000, -2.250, 1.750 // Captain\r\n"
                        "station_load.1=179.000, 27.000, 2.250, 1.750 // First Officer\r\n"
                        "station_load.2=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n"));
}

void Form1Test::boxTakesWhatItShows_data()
{
    QTest::addColumn<QString>("box");
    // The way of entry travels as a plain int and is cast back to Entry in the test.
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("passenger");
    QTest::addColumn<int>("crew");
    QTest::addColumn<int>("cargo");
    const std::pair<Entry, const char *> ways[]
        = {{Typed, "typed"}, {Pasted, "pasted"}, {FromInputMethod, "from an input method"}};
    // Every text is entered in every way, 20 entries by 3 ways, because keys, paste and commit
    // reach the box by different routes and each one must end in the same text.
    for (const auto &[how, name] : ways) {
        for (const BoxEntry &entry : boxEntries) {
            QTest::addRow("%s, %s", entry.what, name)
                << QString::fromLatin1(entry.box) << int(how)
                << QStringView(entry.entered).toString() << QStringView(entry.shown).toString()
                << entry.weight << entry.passenger << entry.crew << entry.cargo;
        }
    }
}

// What a box holds is what it shows, however the text came, and the
// refresh, the seat toggle, the crew box and Save all read that.
void Form1Test::boxTakesWhatItShows()
{
    QFETCH(QString, box);
    QFETCH(int, how);
    QFETCH(QString, entered);
    QFETCH(QString, shown);
    QFETCH(int, weight);
    QFETCH(int, passenger);
    QFETCH(int, crew);
    QFETCH(int, cargo);

    QVERIFY(open());
    auto *edit = control<QLineEdit>(qPrintable(box));
    QVERIFY(edit);
    // The rules read the box at each change (the crew box at once): it never
    // holds, even for a moment, a character that it does not show at the end.
    QSignalSpy changes(edit, &QLineEdit::textChanged);
    QVERIFY(enter(qPrintable(box), entered, Entry(how)));
    // Without this check the loop below would pass when no change was reported at all.
    QVERIFY(!changes.isEmpty());
    for (const QList<QVariant> &change : std::as_const(changes)) {
        const QString text = change.at(0).toString();
        // Checks characters and not their order, since half-typed text is normal. With "84" shown,
        // a right-to-left mark in any intermediate text fails, and so does a full-width digit that
        // is converted one step too late.
        QVERIFY2(std::all_of(text.begin(), text.end(), [&](QChar c) { return shown.contains(c); }),
                 qPrintable(text.toUtf8().toPercentEncoding()));
    }
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->displayText(), shown);
    // The cursor must end behind the last character. Characters taken out of the text could leave
    // it too far left, and the next key would then land in the middle of the number.
    QCOMPARE(edit->cursorPosition(), shown.size());

    // The seat is clicked after the entry because the passenger weight takes effect only then. The
    // order matters for the row of the passenger box: clicked first, the seat would count 185 lbs
    // and not 198.
    QVERIFY(click("clk1a"));
    QVERIFY(click("Check1"));
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: %1 lbs").arg(weight));
    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    // %2 stands in two lines, and a single arg() call fills both, so the three values are given in
    // the order passenger, crew, cargo.
    const QString expected
        = QStringLiteral("station_load.0=%1.000, 20.250, 2.250, 1.750 // Seat 1A\r\n"
                         "station_load.1=%2.000, 27.000, -2.250, 1.750 // Captain\r\n"
                         "station_load.2=%2.000, 27.000, 2.250, 1.750 // First Officer\r\n"
                         "station_load.3=%3.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n");
    QCOMPARE(readFile(loadFilePath(*m_dir)),
             expected.arg(passenger).arg(crew).arg(cargo).toLatin1());
}

void Form1Test::workingDirectory_data()
{
    QTest::addColumn<QString>("folder"); // below the temporary folder; empty: the folder itself
    QTest::newRow("temporary folder") << QString();
    // Two levels deep, with blanks and with letters outside ASCII, to show that the path isn't cut
    // or re-encoded on its way to the file.
    QTest::newRow("blanks and accents") << QStringLiteral("Tarvelle Flüge/Ablage été");
}

void Form1Test::workingDirectory()
{
    QFETCH(QString, folder);
    QString program = m_dir->path();
    if (!folder.isEmpty()) {
        program = m_dir->filePath(folder);
        QVERIFY(QDir().mkpath(program));
    }
    // Built here and not through open(), because the program folder is the value under test.
    m_form = std::make_unique<Form1>(program);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Constructing the window makes the program folder the current directory of the process.
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link and then has two spellings.
    QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), QDir(program).canonicalPath());

    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    QVERIFY(QFileInfo(QDir(program).filePath(QStringLiteral("new_loads.txt"))).isFile());
}

void Form1Test::missingProgramDirectory()
{
    const QString missing = m_dir->filePath(QStringLiteral("gone"));
    m_form = std::make_unique<Form1>(missing);
    // The failure is reported once, during construction, and the constructor still finishes: the
    // empty weight label checked below already has its text.
    QCOMPARE(m_messages.size(), 1);
    // The message names the folder with the separators of the platform, so the expected path is
    // converted the same way.
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(missing)),
             qPrintable(m_messages.first().text));
    QCOMPARE(control<QLabel>("lblEmptyWeight")->text(),
             QStringLiteral("A/C Empty Weight: 10593 lbs"));

    // The loader goes on: seats, the display and Save's own report still work.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Drops the message from construction, so that the one counted further down can only come from
    // Save.
    m_messages.clear();
    QVERIFY(click("clk4a"));
    QCOMPARE(control<SeatButton>("clk4a")->color(), OccupiedSeatColor);
    // Seats and display don't depend on the folder: 10950 + 185 = 11135.
    QCOMPARE(refreshedCaption(), QStringLiteral("Current A/C Weight: 11135 lbs"));
    QVERIFY(click("clkSave"));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QStringLiteral("new_loads.txt")),
             qPrintable(m_messages.first().text));
    // Save reports the failure and doesn't create the missing folder to get its file written.
    QVERIFY(!QFileInfo::exists(missing));
}

TARVELLE_WINDOW_TEST_MAIN(Form1Test)

#include "form1_test.moc"
