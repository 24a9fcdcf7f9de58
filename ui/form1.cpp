#include "form1.h"

#include "boxinputfilter.h"
#include "fixedstatekeeper.h"
#include "loadercontrols.h"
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

QRect twipRect(const TwipRect &place)
{
    return QRect(pixels(place.left), pixels(place.top), pixels(place.width), pixels(place.height));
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

// One of the loader's controls other than the seats, in its place on `form`.
QWidget *createControl(const ControlPlace &place, Form1 *form)
{
    QWidget *widget = nullptr;
    const QString text = latin1(place.text);
    switch (place.kind) {
    case ControlKind::Label:
    case ControlKind::WeightLabel: {
        auto *label = new QLabel(text, form);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAutoFillBackground(place.fill == Fill::Opaque);
        if (place.kind == ControlKind::WeightLabel) {
            QPalette weightPalette = form->palette();
            weightPalette.setColor(QPalette::WindowText, weightTextColor);
            label->setPalette(weightPalette);
        }
        widget = label;
        break;
    }
    case ControlKind::TextBox: {
        auto *box = new QLineEdit(text, form);
        box->setAccessibleName(Form1::tr(place.accessibleName));
        BoxInputFilter::applyTo(box);
        widget = box;
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::Switch: {
        auto *button = new QPushButton(text, form);
        button->setCheckable(place.kind == ControlKind::Switch);
        button->setAutoDefault(false);
        ReturnKeyFilter::applyTo(button);
        widget = button;
        break;
    }
    }
    widget->setObjectName(latin1(place.name));
    widget->setGeometry(twipRect(place.place));
    return widget;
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

    std::array<QWidget *, LoaderControls.size()> controls {};
    for (std::size_t index = 0; index < LoaderControls.size(); ++index)
        controls[index] = createControl(LoaderControls[index], this);
    m_currentWeight = qobject_cast<QLabel *>(controls[ControlIndex("lblCurrentWeight")]);
    m_emptyWeight = qobject_cast<QLabel *>(controls[ControlIndex("lblEmptyWeight")]);
    m_includeFuel = qobject_cast<QPushButton *>(controls[ControlIndex("Check1")]);
    m_fuel = qobject_cast<QLineEdit *>(controls[ControlIndex("txtFuel")]);
    m_passengerWeight = qobject_cast<QLineEdit *>(controls[ControlIndex("txtAvgPassengerWeight")]);
    m_crewWeight = qobject_cast<QLineEdit *>(controls[ControlIndex("txtAvgCrewWeight")]);
    m_cargo = qobject_cast<QLineEdit *>(controls[ControlIndex("txtCargo")]);
    auto *resetButton = qobject_cast<QPushButton *>(controls[ControlIndex("clkReset")]);
    auto *saveButton = qobject_cast<QPushButton *>(controls[ControlIndex("clkSave")]);

    for (std::size_t index = 0; index < SeatCount; ++index) {
        const SeatPlace &place = SeatMap[index];
        const QString caption = latin1(place.caption);
        const QString seatName = index == FlightAttendantSeat ? tr("Flight attendant seat")
                                                              : tr("Seat %1").arg(caption);
        auto *seat = new SeatButton(caption, seatName, this);
        seat->setObjectName(latin1(place.name));
        seat->setGeometry(twipRect({place.left, place.top, 495, 375}));
        connect(seat, &QPushButton::clicked, this, [this, seat] { toggleSeat(seat); });
        m_seats[index] = seat;
    }

    // Tab from the last of the order goes round to the first.
    QList<QWidget *> focusOrder;
    for (std::string_view name : FocusOrder)
        focusOrder << findChild<QWidget *>(latin1(name), Qt::FindDirectChildrenOnly);
    focusOrder << focusOrder.front();
    for (qsizetype index = 0; index + 1 < focusOrder.size(); ++index)
        setTabOrder(focusOrder[index], focusOrder[index + 1]);

    connect(m_crewWeight, &QLineEdit::textChanged, this, &Form1::changeCrewWeight);
    for (QLineEdit *box : {m_crewWeight, m_cargo, m_fuel})
        connect(box, &QLineEdit::textChanged, this, [this] { m_lastRefresh.reset(); });
    connect(m_includeFuel, &QPushButton::toggled, this, [this] { m_lastRefresh.reset(); });
    connect(resetButton, &QPushButton::clicked, this, &Form1::reset);
    connect(saveButton, &QPushButton::clicked, this, &Form1::save);

    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &Form1::refreshWeight);
    timer->start();

    loadStep();
    focusOrder.front()->setFocus();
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
        if (m_state == m_lastRefresh)
            return;
        const std::string crew = m_crewWeight->text().toStdString();
        const std::string cargo = m_cargo->text().toStdString();
        const std::string fuel = m_fuel->text().toStdString();
        const RefreshResult result
            = RefreshWeight(m_state, {crew, cargo, fuel, m_includeFuel->isChecked()});
        m_currentWeight->setText(QString::fromStdString(result.caption));
        const QString toolTip = weightToolTip(result);
        if (toolTip != m_currentWeight->toolTip())
            m_currentWeight->setToolTip(toolTip);
        // Only a refresh that showed its result counts: after a failure the
        // next tick tries again.
        m_lastRefresh = m_state;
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
        const SeatToggle toggle
            = ToggleSeat(m_state, seat->color(), m_passengerWeight->text().toStdString());
        seat->setColor(toggle.color);
        if (toggle.refusal != SeatRefusal::None)
            report((toggle.refusal == SeatRefusal::OnePassenger
                        ? tr("One passenger's weight is out of range, so %1 was left as it was. "
                             "Check the average passenger weight.")
                        : tr("The passengers' total weight is out of range, so %1 was left as "
                             "it was. Check the average passenger weight."))
                       .arg(seat->seatName()));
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
