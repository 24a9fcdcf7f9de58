#include "form1.h"

#include "fixedstatekeeper.h"
#include "outlineline.h"
#include "output/loadfile.h"
#include "output/platform.h"
#include "returnkeyfilter.h"
#include "savemessages.h"
#include "seatbutton.h"
#include "seatmap.h"
#include "windowhints.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <exception>

using namespace tarvelle;

namespace {

// The layout is laid out in twips; 15 twips make one of Qt's device-independent
// pixels, so the window scales evenly on any screen.
constexpr int pixels(int twips)
{
    return twips / 15;
}

QRect twipRect(int left, int top, int width, int height)
{
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

struct LinePlace
{
    const char *name;
    int fromX, fromY, toX, toY;
};

constexpr LinePlace outline[] = {
    {"Line1", 120, 1680, 7800, 1680}, // upper wall
    {"Line4", 120, 3240, 7800, 3240}, // lower wall
    {"Line2", 9000, 2280, 7800, 1680}, // upper edge of the tail cone
    {"Line3", 7800, 3240, 9000, 2640}, // lower edge of the tail cone
    {"Line6", 9000, 2640, 9000, 2280}, // tail end
    {"Line5", 7080, 3240, 7080, 1680}, // partition ahead of the cargo bay
    {"Line7", 1440, 1800, 1440, 2400}, // crew partition, upper part
    {"Line8", 1440, 3240, 1440, 2640}, // crew partition, lower part
};

const QColor weightTextColor(0, 128, 0);

Form1::MessageHandler &messageHandler()
{
    static Form1::MessageHandler handler = &Form1::showMessageBox;
    return handler;
}

// The weight label's tooltip: why the weight is not shown, and a fuel text out
// of range even while the fuel is not counted.
QString weightToolTip(const RefreshResult &result)
{
    QStringList lines;
    switch (result.fault) {
    case WeightFault::Fuel:
        lines << Form1::tr("The fuel entry is out of range.");
        break;
    case WeightFault::Cargo:
        lines << Form1::tr("The cargo entry is out of range.");
        break;
    case WeightFault::Crew:
        lines << Form1::tr("The average crew weight is out of range.");
        break;
    case WeightFault::TotalAboveRange:
        lines << Form1::tr("The total weight is out of range: above %1 lbs.").arg(MaximumWeight);
        break;
    case WeightFault::TotalBelowRange:
        lines << Form1::tr("The total weight is out of range: below %1 lbs.").arg(MinimumWeight);
        break;
    case WeightFault::None:
        break;
    }
    if (result.fuelOutOfRange && result.fault != WeightFault::Fuel)
        lines << Form1::tr("The fuel entry is out of range; it is not counted while "
                           "Include Fuel is off.");
    return lines.join(QLatin1Char('\n'));
}

// A folder's name for a message, whatever bytes it is made of.
QString shownName(const std::filesystem::path &path)
{
    if (path.empty())
        return Form1::tr("(not found)");
    return QString::fromStdString(platform::DisplayName(path));
}

} // namespace

Form1::Form1(const QString &programDirectory, QWidget *parent)
    : Form1(QFileInfo(programDirectory).filesystemFilePath(), parent)
{ }

Form1::Form1(const std::filesystem::path &programDirectory, QWidget *parent)
    // A title bar with the system menu and the close button only; on Windows
    // a frame without sizing border, so that it cannot be maximised either.
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_programDirectory(programDirectory)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvelle Cabrisan"));
    setFixedSize(pixels(9060), pixels(3660));
    AskFixedFrame(this);
    FixedStateKeeper::keep(this);

    // The outline first, so that every control lies above it.
    for (const LinePlace &line : outline) {
        auto *widget = new OutlineLine(QPoint(pixels(line.fromX), pixels(line.fromY)),
                                       QPoint(pixels(line.toX), pixels(line.toY)), this);
        widget->setObjectName(QLatin1String(line.name));
    }

    auto label = [this](const char *name, const char *text, QRect place, bool opaque) {
        auto *widget = new QLabel(QLatin1String(text), this);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(place);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget->setAutoFillBackground(opaque);
        return widget;
    };
    // A screen reader names each box by what it holds and its unit.
    auto textBox = [this](const char *name, std::string_view text, QRect place,
                          const QString &accessibleName) {
        auto *widget = new QLineEdit(latin1(text), this);
        widget->setObjectName(QLatin1String(name));
        widget->setAccessibleName(accessibleName);
        widget->setGeometry(place);
        return widget;
    };
    auto pushButton = [this](const char *name, const char *caption, QRect place) {
        auto *widget = new QPushButton(QLatin1String(caption), this);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(place);
        widget->setAutoDefault(false);
        ReturnKeyFilter::applyTo(widget);
        return widget;
    };

    QPalette weightPalette = palette();
    weightPalette.setColor(QPalette::WindowText, weightTextColor);
    m_currentWeight
        = label("lblCurrentWeight", "Current A/C Weight", twipRect(120, 120, 2295, 255), true);
    m_currentWeight->setPalette(weightPalette);
    m_emptyWeight
        = label("lblEmptyWeight", "A/C Empty Weight", twipRect(2520, 120, 2295, 255), true);
    m_emptyWeight->setPalette(weightPalette);
    m_includeFuel = pushButton("Check1", "Include Fuel", twipRect(6720, 120, 1335, 255));
    m_includeFuel->setCheckable(true);
    m_fuel = textBox("txtFuel", StartFuelText, twipRect(8160, 120, 495, 285), tr("Fuel, lbs"));
    label("Label9", "lbs", twipRect(8760, 240, 255, 255), true);
    label("Label3", "Avg. Passenger Weight", twipRect(0, 840, 1815, 255), true);
    m_passengerWeight = textBox("txtAvgPassengerWeight", StartPassengerText,
                                twipRect(1920, 840, 495, 285), tr("Average passenger weight, kg"));
    label("Label4", "kg", twipRect(2400, 960, 255, 255), false);
    label("Label6", "Avg. Crew Weight", twipRect(360, 1200, 1455, 255), true);
    m_crewWeight = textBox("txtAvgCrewWeight", StartCrewText, twipRect(1920, 1200, 495, 285),
                           tr("Average crew weight, kg"));
    label("Label5", "kg", twipRect(2400, 1320, 255, 255), true);
    label("Label7", "First Officer", twipRect(120, 1800, 855, 255), false);
    label("Label8", "Captain", twipRect(120, 3000, 615, 255), false);
    label("Label1", "Cargo Bay", twipRect(7200, 2400, 735, 255), true);
    m_cargo = textBox("txtCargo", StartCargoText, twipRect(8040, 2400, 495, 285), tr("Cargo, kg"));
    label("Label2", "kg", twipRect(8640, 2400, 255, 255), true);
    QPushButton *resetButton = pushButton("clkReset", "Reset", twipRect(120, 3360, 855, 255));
    QPushButton *saveButton = pushButton("clkSave", "Save", twipRect(1200, 3360, 855, 255));

    for (std::size_t index = 0; index < SeatCount; ++index) {
        const SeatPlace &place = SeatMap[index];
        const QString caption = latin1(place.caption);
        const QString seatName = index == FlightAttendantSeat ? tr("Flight attendant seat")
                                                              : tr("Seat %1").arg(caption);
        auto *seat = new SeatButton(caption, seatName, this);
        seat->setObjectName(latin1(place.name));
        seat->setGeometry(twipRect(place.left, place.top, 495, 375));
        connect(seat, &QPushButton::clicked, this, [this, seat] { toggleSeat(seat); });
        m_seats[index] = seat;
    }

    // The focus order of the loader: the passenger rows, then the boxes and
    // buttons with the flight attendant's seat after the crew box, and round.
    QList<QWidget *> focusOrder;
    for (std::size_t index = 0; index < SeatCount; ++index) {
        if (index != FlightAttendantSeat)
            focusOrder << m_seats[index];
    }
    focusOrder << m_cargo << resetButton << m_passengerWeight << m_crewWeight
               << m_seats[FlightAttendantSeat] << saveButton << m_includeFuel << m_fuel
               << m_seats.front();
    for (qsizetype index = 0; index + 1 < focusOrder.size(); ++index)
        setTabOrder(focusOrder[index], focusOrder[index + 1]);

    connect(m_crewWeight, &QLineEdit::textChanged, this, &Form1::changeCrewWeight);
    connect(resetButton, &QPushButton::clicked, this, &Form1::reset);
    connect(saveButton, &QPushButton::clicked, this, &Form1::save);

    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &Form1::refreshWeight);
    timer->start();

    loadStep();
    m_seats.front()->setFocus();
}

void Form1::setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void Form1::showMessageBox(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("Tarvelle Cabrisan"), text);
}

void Form1::loadStep()
{
    // Save writes its file by its bare name, so the program's folder becomes the
    // working directory, entered by its native name; a failure is reported, the
    // loader goes on, and Save then writes nowhere else.
    platform::Error notFound;
    if (m_programDirectory.empty())
        m_programDirectory = platform::ExecutableDirectory(notFound);
    platform::Error error;
    if (notFound) {
        report(tr("Could not find the program's folder (%1); Save will not write anywhere else.")
                   .arg(QString::fromStdString(platform::ErrorText(notFound))));
    } else if (error = platform::ChangeDirectory(m_programDirectory); error) {
        const QString reason = QString::fromStdString(platform::ErrorText(error));
        if (platform::KindOf(error) == platform::ErrorKind::PathTooLong)
            report(tr("Could not make %1 the working directory: the folder's path is too long for "
                      "the system (%2). Move the program's folder to a place with a shorter path "
                      "and start it from there; until then Save will not write anywhere.")
                       .arg(shownName(m_programDirectory), reason));
        else
            report(tr("Could not make %1 the working directory (%2); Save will not write "
                      "anywhere else.")
                       .arg(shownName(m_programDirectory), reason));
    } else {
        m_inProgramDirectory = true;
    }
    LoadState(m_state, m_crewWeight->text().toStdString());
    m_emptyWeight->setText(QString::fromStdString(EmptyWeightCaption(m_state)));
}

void Form1::refreshWeight()
{
    // The timer never opens a dialog: a weight out of range is shown in the
    // label and its tooltip, and anything else is tried again at the next tick.
    try {
        const std::string crew = m_crewWeight->text().toStdString();
        const std::string cargo = m_cargo->text().toStdString();
        const std::string fuel = m_fuel->text().toStdString();
        const RefreshResult result
            = RefreshWeight(m_state, {crew, cargo, fuel, m_includeFuel->isChecked()});
        m_currentWeight->setText(QString::fromStdString(result.caption));
        const QString toolTip = weightToolTip(result);
        if (toolTip != m_currentWeight->toolTip())
            m_currentWeight->setToolTip(toolTip);
    } catch (const std::exception &) {
    }
}

void Form1::changeCrewWeight()
{
    guarded([this] { ChangeCrewWeight(m_state, m_crewWeight->text().toStdString()); });
}

void Form1::toggleSeat(SeatButton *seat)
{
    guarded([this, seat] {
        try {
            seat->setColor(
                ToggleSeat(m_state, seat->color(), m_passengerWeight->text().toStdString()));
        } catch (const SeatWeightError &error) {
            report((error.onePassenger
                        ? tr("One passenger's weight is out of range, so %1 was left as it was. "
                             "Check the average passenger weight.")
                        : tr("The passengers' total weight is out of range, so %1 was left as "
                             "it was. Check the average passenger weight."))
                       .arg(seat->seatName()));
        }
    });
}

void Form1::reset()
{
    guarded([this] {
        const SeatColor color = Reset(m_state);
        for (SeatButton *seat : m_seats)
            seat->setColor(color);
    });
}

void Form1::save()
{
    guarded([this] {
        std::array<SeatColor, SeatCount> colors;
        for (std::size_t entry = 0; entry < SeatCount; ++entry)
            colors[entry] = m_seats[entry]->color();
        if (!m_inProgramDirectory) {
            report(tr("Could not save new_loads.txt: the program's folder %1 could not be entered "
                      "at start, and Save writes nowhere else.")
                       .arg(shownName(m_programDirectory)));
            return;
        }
        const QString message = SaveMessage(
            WriteLoadFile(m_state, colors, m_cargo->text().toStdString(), m_programDirectory));
        if (!message.isEmpty())
            report(message);
    });
}

void Form1::report(const QString &text)
{
    messageHandler()(this, text);
}

// No error ends the loader: whatever a handler fails with is reported and the
// window goes on.
template <typename Handler> void Form1::guarded(Handler handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        report(tr("Something went wrong: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        report(tr("Something went wrong that the loader cannot describe."));
    }
}
