// A long random session on the loader window: seat clicks, text typed into the
// four boxes, the fuel switch, Reset, Save and timer ticks, in any order, with
// any text. After every step the window is compared with the tests' model of
// the loader's rules (tests/model/loadermodel.h), written from the rules and
// not from the core, so that a fault in either shows as a difference.
//
// The seed is printed at the start; TARVELLE_RANDOM_SEED=<seed> replays a run,
// TARVELLE_RANDOM_EVENTS=<n> changes its length, and with it the time Qt
// Test's watchdog allows it.

#include "windowfixture.h"

#include "form1.h"
#include "loadermodel.h"
#include "seatbutton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <string>

namespace {

using tarvelle::testmodel::Box;
using tarvelle::testmodel::BoxCount;
using tarvelle::testmodel::CargoBox;
using tarvelle::testmodel::CrewBox;
using tarvelle::testmodel::Fault;
using tarvelle::testmodel::FuelBox;
using tarvelle::testmodel::PassengerBox;
constexpr std::size_t Seats = tarvelle::testmodel::SeatCount;

// What the weight label's tooltip must say about each fault, and words it must
// not hold for any other.
const char *faultWord(Fault fault)
{
    switch (fault) {
    case Fault::Fuel:
        return "fuel";
    case Fault::Cargo:
        return "cargo";
    case Fault::Crew:
        return "crew";
    case Fault::TotalAbove:
        return "above 32767 lbs";
    case Fault::TotalBelow:
        return "below -32768 lbs";
    case Fault::None:
        break;
    }
    return "";
}

// The seat buttons in the order Save writes their lines, and the boxes.
const char *const seatButtons[Seats]
    = {"clk1a", "clk1b", "clk2a", "clk2b", "clk3a", "clk3B", "clk4a", "clk4b", "clk5a", "clk5b",
       "clk6A", "clk6B", "clk7a", "clk7b", "clk8a", "clk8b", "clk9a", "clk9b", "clk9c", "clkFA"};
const char *const boxNames[BoxCount]
    = {"txtAvgPassengerWeight", "txtAvgCrewWeight", "txtCargo", "txtFuel"};

// The model, with the boxes' texts as the boxes hold them.
class Model : public tarvelle::testmodel::LoaderModel
{
public:
    QString box(Box box) const { return QString::fromStdString(text(box)); }
    void boxChanged(Box box, const QString &text)
    {
        LoaderModel::boxChanged(box, text.toStdString());
    }

    std::optional<QByteArray> file; // what new_loads.txt must hold; none before the first Save
};

QString caption(const tarvelle::testmodel::Weight &weight)
{
    return weight.pounds ? QStringLiteral("Current A/C Weight: %1 lbs").arg(*weight.pounds)
                         : QStringLiteral("Current A/C Weight: out of range");
}

// ---------------------------------------------------------------------------
// Texts a user might type, or paste, into a box.

const char32_t foreignCharacters[] = {
    U'é', U'ü', U'ß', U'٠', U'٣', U'٤', U'٨', U'٩', U'８', U'４', U'−', U'😀', U'🛫', U'✈',
};

class TextMaker
{
public:
    explicit TextMaker(std::mt19937_64 &random)
        : m_random(random)
    { }

    int below(int bound) { return int(m_random() % std::uint64_t(bound)); }
    bool chance(int percent) { return below(100) < percent; }

    QString digits(int count)
    {
        QString text;
        text.reserve(count);
        for (int index = 0; index < count; ++index)
            text += QChar(u'0' + below(10));
        return text;
    }

    QString foreign()
    {
        const char32_t character = foreignCharacters[below(int(std::size(foreignCharacters)))];
        return QString::fromUcs4(&character, 1);
    }

    // A weight a user would type: whole kilograms, sometimes with decimals.
    QString plausible()
    {
        QString text = QString::number(below(chance(80) ? 150 : 2000));
        if (chance(30))
            text += QLatin1Char('.') + digits(1 + below(3));
        return text;
    }

    // A value whose pounds lie at a limit of the range, for any of the ways
    // the boxes become pounds: as they are, as kilograms, as both crew
    // members on top of the empty aircraft, or as a share of a full cabin.
    QString atALimit()
    {
        const double limits[] = {32767, 32767.5, 32768, -32768, -32768.5, -32769};
        double pounds = limits[below(int(std::size(limits)))] + (below(201) - 100) / 100.0;
        double perUnit = 1.0;
        switch (below(4)) {
        case 0:
            break;
        case 1:
            perUnit = tarvelle::testmodel::PoundsPerKilogram;
            break;
        case 2:
            pounds -= tarvelle::testmodel::EmptyAircraftPounds;
            perUnit = 2 * tarvelle::testmodel::PoundsPerKilogram;
            break;
        default:
            perUnit = tarvelle::testmodel::PoundsPerKilogram * (1 + below(int(Seats)));
            break;
        }
        return QString::number(pounds / perUnit, 'f', below(7));
    }

    QString make(bool allowTab)
    {
        QString text;
        const int kind = below(100);
        if (kind < 22) {
            text = plausible();
        } else if (kind < 30) {
            text = QLatin1Char('-') + (chance(70) ? plausible() : digits(1 + below(8)));
        } else if (kind < 38) { // too large for a weight, or for a double
            text = chance(80) ? QString::number(1 + below(9)) + digits(4 + below(14))
                              : QLatin1Char('1') + QString(309 + below(92), u'0');
        } else if (kind < 42) { // many digits, sometimes with a period among them
            text = digits(20 + below(381));
            if (chance(40))
                text.insert(below(int(text.size())), QLatin1Char('.'));
            if (chance(30))
                text = QLatin1String("0.") + text; // far too small to weigh anything
            if (chance(20))
                text = QString(20 + below(300), u'0') + QString::number(below(200));
        } else if (kind < 48) {
            text = QString();
        } else if (kind < 54) {
            const char *const words[] = {"abc", "kg", "lbs", "e5", "x", "E", "NaN", "inf", "0x1F"};
            text = QLatin1String(words[below(int(std::size(words)))]);
            if (chance(50))
                text = plausible() + (chance(50) ? QStringLiteral(" ") : QString()) + text;
        } else if (kind < 59) { // a comma ends the number
            text = chance(70) ? plausible() + QLatin1Char(',') + digits(1 + below(3))
                              : QLatin1Char(',') + digits(1 + below(3));
        } else if (kind < 64) {
            const char *const periods[]
                = {".", "..", "1.2.3", ".5", "5.", "-.5", "+.5", "12..5", "0.0000001", "-.", "+."};
            text = QLatin1String(periods[below(int(std::size(periods)))]);
        } else if (kind < 70) { // blanks before, after or inside the number
            const QChar blank = allowTab && chance(40) ? QChar(u'\t') : QChar(u' ');
            switch (below(4)) {
            case 0:
                text = QString(1 + below(4), blank) + plausible();
                break;
            case 1:
                text = plausible() + blank + digits(1 + below(3));
                break;
            case 2:
                text = QLatin1Char('-') + blank + plausible();
                break;
            default:
                text = QString(1 + below(3), blank);
                break;
            }
        } else if (kind < 78) { // letters and digits of other scripts, and emoji
            switch (below(3)) {
            case 0:
                text = foreign() + foreign();
                break;
            case 1:
                text = plausible() + foreign();
                break;
            default:
                text = foreign() + plausible();
                break;
            }
        } else if (kind < 92) {
            text = atALimit();
        } else if (kind < 97) { // halves of a pound round to the even neighbour
            text = QString::number(below(65540) - 32770) + QLatin1String(".5");
        } else {
            const char *const signs[] = {"+", "-", "+84", "--5", "+-5", "-+5", "- 5", "+0", "-0"};
            text = QLatin1String(signs[below(int(std::size(signs)))]);
        }
        if (chance(8))
            text += make(allowTab);
        return text;
    }

private:
    std::mt19937_64 &m_random;
};

// How an action shows in the replay list: printable ASCII as it is, anything
// else as a code point, and long texts cut short.
QString shown(const QString &text)
{
    QString result;
    const QList<uint> characters = text.toUcs4();
    for (qsizetype index = 0; index < characters.size(); ++index) {
        if (result.size() > 48) {
            result += QStringLiteral("...(%1 characters)").arg(text.size());
            break;
        }
        const uint character = characters[index];
        if (character >= 0x20 && character < 0x7f && character != '\\')
            result += QChar(character);
        else
            result += QStringLiteral("\\u{%1}").arg(character, 0, 16);
    }
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// The session's length: TARVELLE_RANDOM_EVENTS, else 20,000.
int sessionEvents()
{
    bool ok = false;
    const int events = qEnvironmentVariableIntValue("TARVELLE_RANDOM_EVENTS", &ok);
    return ok && events > 0 ? events : 20000;
}

// How long the session may take before Qt Test's watchdog ends it, in ms:
// 10 ms an event, and never less than Qt's own 300 s. An event takes about
// 1 ms under the sanitizers, 2.5 ms on a core shared with other work, where a
// long session would pass Qt's fixed 300 s. A QTEST_FUNCTION_TIMEOUT set
// outside wins.
qint64 sessionLimit()
{
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT", &ok);
    if (ok && limit > 0)
        return limit;
    return std::max<qint64>(300000, qint64(sessionEvents()) * 10);
}

} // namespace

// ---------------------------------------------------------------------------

class RandomSessionTest : public LoaderWindowTest
{
    Q_OBJECT

public:
    // The watchdog reads its limit once, as it starts in QTest::qExec, after
    // the test object is made.
    RandomSessionTest() { qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(sessionLimit())); }

private slots:
    void randomSession();

private:
    bool findControls();
    QString step(); // one random action, then the comparison; empty when they agree
    QString typeInto(Box box);
    QString compare(int messagesBefore, int messagesExpected, const char *messageMustSay,
                    bool saved);
    QString takeEdits(std::optional<Box> typedInto);
    void typeCharacters(QLineEdit *line, const QString &text);

    std::mt19937_64 m_random;
    TextMaker m_texts {m_random};
    Model m_model;
    std::deque<QString> m_history;
    std::array<SeatButton *, Seats> m_seats {};
    std::array<QLineEdit *, BoxCount> m_boxes {};
    std::array<std::unique_ptr<QSignalSpy>, BoxCount> m_edits; // each box's textChanged
    QLabel *m_caption = nullptr;
    QPushButton *m_includeFuel = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_save = nullptr;
    // What the session did, to show that every kind of input and outcome occurred.
    int m_typed = 0;
    int m_pasted = 0;
    int m_longTexts = 0;
    int m_refusedClicks = 0;
    int m_refusedSaves = 0;
    int m_saves = 0;
    std::array<int, tarvelle::testmodel::FaultKinds>
        m_outOfRange {}; // ticks out of range, by the entry at fault
    int m_fuelWarnedWhileOff = 0; // ticks with the fuel out of range while it is not counted
};

bool RandomSessionTest::findControls()
{
    for (std::size_t seat = 0; seat < Seats; ++seat)
        m_seats[seat] = m_form->findChild<SeatButton *>(QLatin1String(seatButtons[seat]));
    for (std::size_t box = 0; box < BoxCount; ++box)
        m_boxes[box] = m_form->findChild<QLineEdit *>(QLatin1String(boxNames[box]));
    m_caption = m_form->findChild<QLabel *>(QStringLiteral("lblCurrentWeight"));
    m_includeFuel = m_form->findChild<QPushButton *>(QStringLiteral("Check1"));
    m_reset = m_form->findChild<QPushButton *>(QStringLiteral("clkReset"));
    m_save = m_form->findChild<QPushButton *>(QStringLiteral("clkSave"));
    return std::all_of(m_seats.begin(), m_seats.end(), [](auto *seat) { return seat; })
        && std::all_of(m_boxes.begin(), m_boxes.end(), [](auto *box) { return box; }) && m_caption
        && m_includeFuel && m_reset && m_save;
}

void RandomSessionTest::typeCharacters(QLineEdit *line, const QString &text)
{
    // ASCII goes through QTest::keyClicks, which knows a key for each of its
    // characters; any other character is sent as the one key event an input
    // method delivers it in, both halves of an emoji together.
    const QList<uint> characters = text.toUcs4();
    qsizetype index = 0;
    while (index < characters.size()) {
        qsizetype run = index;
        while (run < characters.size() && characters[run] < 0x80)
            ++run;
        if (run > index) {
            QTest::keyClicks(
                line,
                QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.data() + index),
                                  run - index));
            index = run;
            continue;
        }
        const auto character = char32_t(characters[index++]);
        QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString::fromUcs4(&character, 1),
                            Qt::NoModifier);
    }
}

// The model takes the texts the boxes really had, in order, from their
// textChanged signals. Only the box typed into may have changed.
QString RandomSessionTest::takeEdits(std::optional<Box> typedInto)
{
    for (std::size_t box = 0; box < BoxCount; ++box) {
        QSignalSpy &edits = *m_edits[box];
        if (!edits.isEmpty() && typedInto != Box(box))
            return QStringLiteral("%1 changed to %2 without being typed into")
                .arg(QLatin1String(boxNames[box]), shown(edits.last().at(0).toString()));
        for (const QList<QVariant> &edit : std::as_const(edits))
            m_model.boxChanged(Box(box), edit.at(0).toString());
        edits.clear();
    }
    return {};
}

QString RandomSessionTest::typeInto(Box box)
{
    QLineEdit *line = m_boxes[box];
    click(line);
    QString done = QLatin1String(boxNames[box]) + QLatin1Char(':');
    switch (m_texts.below(10)) {
    case 0: { // mend the end of the text
        QTest::keyClick(line, Qt::Key_End);
        const int count = 1 + m_texts.below(3);
        for (int index = 0; index < count; ++index)
            QTest::keyClick(line, Qt::Key_Backspace);
        return done + QStringLiteral(" End, Backspace x%1").arg(count);
    }
    case 1: { // put something in front of the text
        QTest::keyClick(line, Qt::Key_Home);
        const char *const fronts[] = {"-", "+", " ", "1", "9", ".", ",", "0", "a"};
        const QString front = QLatin1String(fronts[m_texts.below(int(std::size(fronts)))]);
        if (m_texts.chance(50)) {
            QTest::keyClick(line, Qt::Key_Delete);
            done += QStringLiteral(" Home, Delete,");
        } else {
            done += QStringLiteral(" Home,");
        }
        typeCharacters(line, front);
        return done + QStringLiteral(" type ") + shown(front);
    }
    case 2: // empty it
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, m_texts.chance(50) ? Qt::Key_Backspace : Qt::Key_Delete);
        return done + QStringLiteral(" Ctrl+A, erase");
    default:
        break;
    }

    // Select everything and type (or, now and then, paste) a new text over it.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    const bool paste = m_texts.chance(10);
    const QString text = m_texts.make(paste);
    if (text.size() > 40)
        ++m_longTexts;
    if (paste) {
        ++m_pasted;
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        done += QStringLiteral(" Ctrl+A, paste ") + shown(text);
    } else {
        ++m_typed;
        typeCharacters(line, text);
        done += QStringLiteral(" Ctrl+A, type ") + shown(text);
    }
    if (m_texts.chance(15)) {
        const Qt::Key after = m_texts.chance(50) ? Qt::Key_Backspace : Qt::Key_Delete;
        QTest::keyClick(line, after);
        done += after == Qt::Key_Backspace ? QStringLiteral(", Backspace")
                                           : QStringLiteral(", Delete");
    }
    return done;
}

QString RandomSessionTest::step()
{
    const int messagesBefore = int(m_messages.size());
    int messagesExpected = 0;
    const char *messageMustSay = "";
    bool saved = false;
    std::optional<Box> typedInto;
    QString action;

    const int choice = m_texts.below(100);
    if (choice < 36) {
        const auto seat = std::size_t(m_texts.below(int(Seats)));
        click(m_seats[seat]);
        const tarvelle::testmodel::Click outcome = m_model.clickSeat(seat);
        const bool taken = outcome == tarvelle::testmodel::Click::Taken;
        if (!taken) {
            messagesExpected = 1;
            messageMustSay = outcome == tarvelle::testmodel::Click::OnePassengerOutOfRange
                ? "One passenger's weight is out of range"
                : "The passengers' total weight is out of range";
            ++m_refusedClicks;
        }
        action = QStringLiteral("click %1%2")
                     .arg(QLatin1String(seatButtons[seat]),
                          taken ? QString() : QStringLiteral(" (refused)"));
    } else if (choice < 68) {
        const int box = m_texts.below(10);
        typedInto = box < 4 ? PassengerBox : box < 6 ? CrewBox : box < 8 ? CargoBox : FuelBox;
        action = typeInto(*typedInto);
    } else if (choice < 76) {
        click(m_includeFuel);
        m_model.includeFuel = !m_model.includeFuel;
        action = QStringLiteral("click Check1");
    } else if (choice < 80) {
        click(m_reset);
        m_model.reset();
        action = QStringLiteral("click clkReset");
    } else if (choice < 90) {
        click(m_save);
        saved = true;
        ++m_saves;
        if (const auto file = m_model.composeLoadFile()) {
            m_model.saved(*file);
            m_model.file = QByteArray::fromStdString(file->bytes);
        } else {
            messagesExpected = 1;
            messageMustSay = "new_loads.txt";
            ++m_refusedSaves;
        }
        action = QStringLiteral("click clkSave%1")
                     .arg(messagesExpected ? QStringLiteral(" (refused)") : QString());
    } else {
        m_form->refreshWeight();
        action = QStringLiteral("tick");
    }
    // Timer1 and the paint events run between the user's actions, as they do
    // for a user.
    QCoreApplication::processEvents();

    m_history.push_back(action);
    if (m_history.size() > 20)
        m_history.pop_front();
    if (const QString problem = takeEdits(typedInto); !problem.isEmpty())
        return problem;
    return compare(messagesBefore, messagesExpected, messageMustSay, saved);
}

QString RandomSessionTest::compare(int messagesBefore, int messagesExpected,
                                   const char *messageMustSay, bool saved)
{
    const int messages = int(m_messages.size()) - messagesBefore;
    if (messages != messagesExpected) {
        return QStringLiteral("%1 message(s) expected, %2 recorded: %3")
            .arg(messagesExpected)
            .arg(messages)
            .arg(m_messages.joined(messagesBefore));
    }
    if (messages == 1 && !m_messages.last().text.contains(QLatin1String(messageMustSay)))
        return QStringLiteral("the message does not say \"%1\": %2")
            .arg(QLatin1String(messageMustSay), m_messages.last().text);

    m_form->refreshWeight();
    if (m_messages.size() != messagesBefore + messages)
        return QStringLiteral("a tick recorded a message: ") + m_messages.last().text;
    const tarvelle::testmodel::Weight weight = m_model.refresh();
    ++m_outOfRange[std::size_t(weight.fault)];
    if (m_caption->text() != caption(weight))
        return QStringLiteral("caption \"%1\", expected \"%2\"")
            .arg(m_caption->text(), caption(weight));
    if (weight.fuelOutOfRange && !m_model.includeFuel)
        ++m_fuelWarnedWhileOff;
    const QString tip = m_caption->toolTip();
    // The tooltip speaks of exactly the entries at fault: the one that keeps the
    // weight from showing, and the fuel whenever its own weight does not fit.
    const QString fault = QLatin1String(faultWord(weight.fault));
    bool tipRight = weight.fault == Fault::None && !weight.fuelOutOfRange
        ? tip.isEmpty()
        : tip.contains(fault, Qt::CaseInsensitive);
    for (const Fault entry : {Fault::Fuel, Fault::Cargo, Fault::Crew}) {
        const bool named = tip.contains(QLatin1String(faultWord(entry)), Qt::CaseInsensitive);
        tipRight = tipRight
            && named == (weight.fault == entry || (entry == Fault::Fuel && weight.fuelOutOfRange));
    }
    const bool total = weight.fault == Fault::TotalAbove || weight.fault == Fault::TotalBelow;
    tipRight = tipRight && tip.contains(QLatin1String("total"), Qt::CaseInsensitive) == total;
    if (!tipRight)
        return QStringLiteral("tooltip \"%1\" while the fault is \"%2\"%3")
            .arg(tip, fault,
                 weight.fuelOutOfRange ? QStringLiteral(", the fuel out of range") : QString());

    for (std::size_t seat = 0; seat < Seats; ++seat) {
        const tarvelle::SeatColor color = m_seats[seat]->color();
        const tarvelle::SeatColor expected = m_model.occupied[seat]
            ? tarvelle::SeatColor {0, 255, 0}
            : tarvelle::SeatColor {255, 0, 0};
        if (color != expected)
            return QStringLiteral("%1 is (%2,%3,%4), expected %5")
                .arg(QLatin1String(seatButtons[seat]))
                .arg(color.red)
                .arg(color.green)
                .arg(color.blue)
                .arg(m_model.occupied[seat] ? QStringLiteral("green") : QStringLiteral("red"));
    }
    if (m_includeFuel->isChecked() != m_model.includeFuel)
        return QStringLiteral("Check1 is %1").arg(m_includeFuel->isChecked() ? "on" : "off");

    const tarvelle::LoadingState &state = m_form->loadingState();
    if (state.PassengerCount != m_model.passengerCount
        || state.PassengerWeight != m_model.passengerWeight
        || state.AvgPassengerWeight != m_model.averagePassenger
        || state.CrewWeight != m_model.crewWeight
        || state.CrewWeightOutOfRange != m_model.crewOutOfRange) {
        return QStringLiteral(
                   "state: count %1 weight %2 average %3 crew %4%5, expected %6 %7 %8 %9%10")
            .arg(state.PassengerCount)
            .arg(state.PassengerWeight)
            .arg(state.AvgPassengerWeight)
            .arg(state.CrewWeight)
            .arg(state.CrewWeightOutOfRange ? " (out of range)" : "")
            .arg(m_model.passengerCount)
            .arg(m_model.passengerWeight)
            .arg(m_model.averagePassenger)
            .arg(m_model.crewWeight)
            .arg(m_model.crewOutOfRange ? " (out of range)" : "");
    }

    if (saved) {
        const QString path = m_dir->filePath(QStringLiteral("new_loads.txt"));
        const QStringList entries
            = QDir(m_dir->path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QStringList expectedEntries
            = m_model.file ? QStringList {QStringLiteral("new_loads.txt")} : QStringList {};
        if (entries != expectedEntries)
            return QStringLiteral("the folder holds [%1]").arg(entries.join(QStringLiteral(", ")));
        if (m_model.file && readFile(path) != *m_model.file)
            return QStringLiteral("new_loads.txt holds\n%1\nexpected\n%2")
                .arg(QString::fromLatin1(readFile(path)), QString::fromLatin1(*m_model.file));
    }

    if (!m_form->isVisible())
        return QStringLiteral("the window is no longer visible");
    return {};
}

void RandomSessionTest::randomSession()
{
    bool ok = false;
    std::uint64_t seed = qEnvironmentVariable("TARVELLE_RANDOM_SEED").toULongLong(&ok);
    if (!ok)
        seed = 20261222;
    const int events = sessionEvents();
    qInfo("random session: seed %llu, %d events, at most %lld s; replay with "
          "TARVELLE_RANDOM_SEED=%llu",
          static_cast<unsigned long long>(seed), events,
          static_cast<long long>(sessionLimit() / 1000), static_cast<unsigned long long>(seed));
    m_random.seed(seed);

    m_form = std::make_unique<Form1>(m_dir->path());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    QVERIFY(findControls());
    for (std::size_t box = 0; box < BoxCount; ++box)
        m_edits[box] = std::make_unique<QSignalSpy>(m_boxes[box], &QLineEdit::textChanged);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto *timer = m_form->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QSignalSpy ticks(timer, &QTimer::timeout);

    QElapsedTimer clock;
    clock.start();
    for (int number = 1; number <= events; ++number) {
        const QString problem = step();
        if (!problem.isEmpty()) {
            QStringList history(m_history.begin(), m_history.end());
            QFAIL(qPrintable(
                QStringLiteral("seed %1, step %2: %3\nlast actions, oldest first:\n  %4\n"
                               "the boxes should hold: passengers %5, crew %6, cargo %7, "
                               "fuel %8; Include Fuel %9")
                    .arg(seed)
                    .arg(number)
                    .arg(problem, history.join(QStringLiteral("\n  ")),
                         shown(m_model.box(PassengerBox)), shown(m_model.box(CrewBox)),
                         shown(m_model.box(CargoBox)), shown(m_model.box(FuelBox)),
                         m_model.includeFuel ? QStringLiteral("on") : QStringLiteral("off"))));
        }
    }
    qInfo("%d events in %d ms: %d texts typed, %d pasted, %d longer than 40 characters, "
          "%d seat clicks refused, %d of %d saves refused; ticks in range %d, out of range for "
          "fuel %d, cargo %d, crew %d, the total above %d and below %d; fuel out of range "
          "while off %d; %lld ticks of Timer1",
          events, int(clock.elapsed()), m_typed, m_pasted, m_longTexts, m_refusedClicks,
          m_refusedSaves, m_saves, m_outOfRange[0], m_outOfRange[1], m_outOfRange[2],
          m_outOfRange[3], m_outOfRange[4], m_outOfRange[5], m_fuelWarnedWhileOff,
          static_cast<long long>(ticks.size()));

    // The loader is still there and its timer still runs.
    QVERIFY(m_form->isVisible());
    QVERIFY(timer->isActive());
    const qsizetype ticksBefore = ticks.size();
    QVERIFY(QTest::qWaitFor([&] { return ticks.size() > ticksBefore; }));
    // The session reached every kind of outcome, so a passing run means something.
    QVERIFY(m_pasted > 0 && m_longTexts > 0 && m_refusedClicks > 0 && m_refusedSaves > 0);
    QVERIFY(
        std::all_of(m_outOfRange.begin(), m_outOfRange.end(), [](int count) { return count > 0; }));
    QVERIFY(m_fuelWarnedWhileOff > 0);
    QVERIFY2(m_messages.size() == m_refusedClicks + m_refusedSaves,
             "a message came from somewhere other than a refused click or Save");
}

TARVELLE_WINDOW_TEST_MAIN(RandomSessionTest)

#include "random_session_test.moc"
