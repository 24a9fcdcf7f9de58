// The loader window for users who do not use a mouse or do not see it well:
// what a screen reader hears for the boxes and seats, and Return and Enter
// on a focused button, which click it as Space does, while no button becomes
// the window's default and Return in a box clicks nothing. Under
// accessibility_test_atspi, what a focus change sends on the accessibility bus.

#include "windowfixture.h"

#include "form1.h"
#include "outlineline.h"
#include "seatbutton.h"
#include "seatmap.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#ifdef TARVELLE_ATSPI_BUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#endif

#include <memory>

using namespace tarvelle;

namespace {

QString accessibleText(QWidget *widget, QAccessible::Text text)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(text) : QStringLiteral("<no accessible interface>");
}

// The state changes that reach assistive technology, as its bridge would pass them on.
struct StateChange
{
    QObject *object;
    QAccessible::State changed;
};

QList<StateChange> &stateChanges()
{
    static QList<StateChange> changes;
    return changes;
}

void recordStateChange(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::StateChanged)
        stateChanges() << StateChange {
            event->object(), static_cast<QAccessibleStateChangeEvent *>(event)->changedStates()};
}

void sendKey(QWidget *widget, QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
    QCoreApplication::sendEvent(widget, &event);
}

#ifdef TARVELLE_ATSPI_BUS
// A listener on the accessibility bus, as a screen reader is: every object
// event the program sends, in the order it reaches the bus.
class BusListener : public QObject
{
    Q_OBJECT

public:
    struct Event
    {
        QString sender; // the program's name on the bus
        QString path; // the object the event is about
        QString kind; // StateChanged, TextCaretMoved, ...
        QString detail; // for StateChanged: the state
        int value;
    };

    BusListener()
        : m_bus(QStringLiteral("none"))
    { }

    bool connectToBus()
    {
        const QDBusReply<QString> address
            = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (!address.isValid())
            return false;
        m_bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("tarvelle-listener"));
        for (const char *kind :
             {"StateChanged", "TextCaretMoved", "TextSelectionChanged", "TextChanged"})
            m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                          QLatin1String(kind), this, SLOT(received(QDBusMessage)));
        // The program sends only the events a listener has asked the registry for.
        QDBusMessage listen = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        listen << QStringLiteral("object:") << QStringList() << QString();
        return m_bus.isConnected() && m_bus.call(listen).type() == QDBusMessage::ReplyMessage;
    }

    // Waits until the focus of the object named `name` has reached the bus.
    bool waitForFocus(const QString &name)
    {
        return QTest::qWaitFor([this, &name] {
            for (qsizetype index = focusGained(); index >= 0; index = focusGained(index + 1)) {
                if (property(events[index], "org.a11y.atspi.Accessible", "Name") == name)
                    return true;
            }
            return false;
        });
    }

    // The first focus gained after `from` (an index into events), or -1.
    qsizetype focusGained(qsizetype from = 0) const
    {
        for (qsizetype index = from; index < events.size(); ++index) {
            const Event &event = events[index];
            if (event.kind == QLatin1String("StateChanged")
                && event.detail == QLatin1String("focused") && event.value == 1)
                return index;
        }
        return -1;
    }

    // A property of the object that `event` is about. The program answers from
    // this thread, so the calls wait with the event loop running.
    QVariant property(const Event &event, const char *interface, const char *name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            event.sender, event.path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QLatin1String(interface) << QLatin1String(name);
        const QDBusReply<QDBusVariant> reply = m_bus.call(get, QDBus::BlockWithGui);
        return reply.isValid() ? reply.value().variant() : QVariant();
    }

    QDBusMessage call(const Event &event, const char *interface, const char *method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            event.sender, event.path, QLatin1String(interface), QLatin1String(method));
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::BlockWithGui);
    }

    QList<Event> events;

public slots:
    void received(const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
        events << Event {message.service(), message.path(), message.member(),
                         arguments.value(0).toString(), arguments.value(1).toInt()};
    }

private:
    QDBusConnection m_bus;
};
#endif

} // namespace

class AccessibilityTest : public LoaderWindowTest
{
    Q_OBJECT

private slots:
    void boxNames_data();
    void boxNames();
    void seatNames();
    void seatStateFollowsColour();
    void toggleTellsAssistiveTechnology();
    void boxFocusComesFirstOnBus_data();
    void boxFocusComesFirstOnBus();
    void seatOnBusHasNoKeyName();
    void outlineNotInTree();

    void returnClicksFocusedButton_data();
    void returnClicksFocusedButton();
    void returnWithModifierDoesNothing_data();
    void returnWithModifierDoesNothing();
    void heldReturnClicksOnce();
    void noButtonBecomesDefault();
    void returnInBoxDoesNothing_data();
    void returnInBoxDoesNothing();

private:
    QString loadFile() const { return m_dir->filePath(QStringLiteral("new_loads.txt")); }
};

void AccessibilityTest::boxNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("txtAvgPassengerWeight") << "Average passenger weight, kg"
                                           << "84";
    QTest::newRow("txtAvgCrewWeight") << "Average crew weight, kg"
                                      << "81";
    QTest::newRow("txtCargo") << "Cargo, kg"
                              << "";
    QTest::newRow("txtFuel") << "Fuel, lbs"
                             << "5518";
}

// A screen reader names each box by what it holds and its unit, then reads its text.
void AccessibilityTest::boxNames()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QVERIFY(open());
    auto *box = control<QLineEdit>(QTest::currentDataTag());
    QVERIFY(box);
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(box);
    QVERIFY(interface);
    QCOMPARE(interface->role(), QAccessible::EditableText);
    QCOMPARE(interface->text(QAccessible::Name), name);
    QCOMPARE(interface->text(QAccessible::Value), value);
}

// A seat is named by its caption; whether it is taken is its description and
// its state: a toggle, shown as a check box as Qt shows Include Fuel, checked
// while occupied.
void AccessibilityTest::seatNames()
{
    QVERIFY(open());
    for (const SeatPlace &place : SeatMap) {
        const QByteArray name(place.name.data(), qsizetype(place.name.size()));
        auto *seat = control<SeatButton>(name.constData());
        QVERIFY2(seat, name.constData());
        QCOMPARE(seat->text(),
                 QLatin1String(place.caption.data(), qsizetype(place.caption.size())));
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(seat);
        QVERIFY(interface);
        QCOMPARE(interface->role(), QAccessible::CheckBox);
        QCOMPARE(interface->text(QAccessible::Name), seat->text());
        const QString seatName = seat->text() == QLatin1String("FA")
            ? QStringLiteral("Flight attendant seat")
            : QStringLiteral("Seat ") + seat->text();
        QCOMPARE(interface->text(QAccessible::Description), seatName + QStringLiteral(": empty"));
        QVERIFY(interface->state().checkable);
        QVERIFY(!interface->state().checked);
        click(seat);
        QCOMPARE(interface->text(QAccessible::Name), seat->text());
        QCOMPARE(interface->text(QAccessible::Description),
                 seatName + QStringLiteral(": occupied"));
        QVERIFY(interface->state().checked);
    }
    QCOMPARE(accessibleText(control<QWidget>("clk3B"), QAccessible::Name), QStringLiteral("3B"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

// The seat's colour is all there is: whatever sets it sets what assistive
// technology reads, and a toggle through assistive technology is a click.
void AccessibilityTest::seatStateFollowsColour()
{
    QVERIFY(open());
    auto *seat = control<SeatButton>("clk9b");
    QVERIFY(seat);
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(seat);
    QVERIFY(interface && interface->actionInterface());
    QAccessibleActionInterface *actions = interface->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(IsOccupied(seat->color()));
    QVERIFY(interface->state().checked);
    QCOMPARE(m_form->loadingState().PassengerCount, 1);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!IsOccupied(seat->color()));
    QVERIFY(!interface->state().checked);
    QCOMPARE(m_form->loadingState().PassengerCount, 0);

    seat->setColor(OccupiedSeatColor);
    QVERIFY(interface->state().checked);
    click(control<QWidget>("clkReset"));
    QVERIFY(!IsOccupied(seat->color()));
    QVERIFY(!interface->state().checked);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

// Each change of a seat's state is sent on, once, so that a screen reader says
// the new state: by click, by key, by Reset; a toggle that fails changes
// nothing and sends nothing. Only where a bridge to assistive technology runs
// (accessibility_test_atspi), since Qt sends nothing without one.
void AccessibilityTest::toggleTellsAssistiveTechnology()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("no bridge to assistive technology here; accessibility_test_atspi runs this");
    // Exposed is enough: with no window manager to activate it, clicks still land.
    m_form = std::make_unique<Form1>(m_dir->path());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(QTest::qWaitFor([] { return QAccessible::isActive(); }));
    stateChanges().clear();
    const QAccessible::UpdateHandler previous
        = QAccessible::installUpdateHandler(&recordStateChange);
    const auto restore = qScopeGuard([previous] { QAccessible::installUpdateHandler(previous); });
    auto *seat1a = control<SeatButton>("clk1a");
    auto *seat9c = control<SeatButton>("clk9c");
    QVERIFY(seat1a && seat9c);
    const auto changesOf = [](QObject *object) {
        QList<QAccessible::State> found;
        for (const StateChange &change : std::as_const(stateChanges())) {
            if (change.object == object)
                found << change.changed;
        }
        return found;
    };
    const auto toggled = [](const QList<QAccessible::State> &changes, qsizetype count) {
        if (changes.size() != count)
            return false;
        for (const QAccessible::State &changed : changes) {
            if (!changed.checked)
                return false;
        }
        return true;
    };

    click(seat1a);
    QVERIFY(toggled(changesOf(seat1a), 1));
    QTest::keyClick(seat1a, Qt::Key_Space);
    QVERIFY(toggled(changesOf(seat1a), 2));
    QVERIFY(!IsOccupied(seat1a->color()));

    click(seat1a);
    click(seat9c);
    QVERIFY(toggled(changesOf(seat9c), 1));
    stateChanges().clear();
    click(control<QWidget>("clkReset"));
    QVERIFY(toggled(changesOf(seat1a), 1));
    QVERIFY(toggled(changesOf(seat9c), 1));
    QCOMPARE(stateChanges().size(), 2);

    // One passenger of 14864 kg is out of range: the seat stays empty, unsaid.
    control<QLineEdit>("txtAvgPassengerWeight")->setText(QStringLiteral("14864"));
    stateChanges().clear();
    click(seat1a);
    QVERIFY(!IsOccupied(seat1a->color()));
    QCOMPARE(m_messages.size(), 1);
    m_messages.clear();
    QVERIFY(stateChanges().isEmpty());
}

void AccessibilityTest::boxFocusComesFirstOnBus_data()
{
    QTest::addColumn<QString>("previous"); // the control before the box in the Tab order
    QTest::newRow("txtCargo") << "clk9c"; // empty
    QTest::newRow("txtAvgPassengerWeight") << "clkReset";
    QTest::newRow("txtAvgCrewWeight") << "txtAvgPassengerWeight";
    QTest::newRow("txtFuel") << "Check1";
}

// Tab into a box (from the control before it, as a user tabs): the first
// event the bus carries about the box is its focus,
// before its caret and selection, which a screen reader would otherwise take
// as the focus and then let the focus itself pass unsaid. Empty or not.
void AccessibilityTest::boxFocusComesFirstOnBus()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("no accessibility bus here; accessibility_test_atspi runs this");
#ifndef TARVELLE_ATSPI_BUS
    QSKIP("built without the accessibility bus");
#else
    QFETCH(QString, previous);
    BusListener bus;
    QVERIFY(bus.connectToBus());
    QVERIFY(open());
    auto *before = control<QWidget>(previous.toLatin1().constData());
    auto *box = control<QLineEdit>(QTest::currentDataTag());
    QVERIFY(before && box);
    // Once the program knows of the listener, the focus on the control before reaches it.
    before->setFocus(Qt::TabFocusReason);
    QVERIFY(
        bus.waitForFocus(QAccessible::queryAccessibleInterface(before)->text(QAccessible::Name)));
    bus.events.clear();

    // What Tab does once it has found the next control.
    box->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), box);
    QVERIFY(QTest::qWaitFor([&bus] { return bus.focusGained() >= 0; }));
    const BusListener::Event focus = bus.events[bus.focusGained()];
    // Once the box has taken the focus in, which selects its text.
    QVERIFY(QTest::qWaitFor([box] { return box->text().isEmpty() || box->hasSelectedText(); }));
    // A call's answer comes after every event the program sent before it.
    QCOMPARE(bus.property(focus, "org.a11y.atspi.Accessible", "Name").toString(),
             box->accessibleName());
    QStringList sent; // about the box, in order
    for (const BusListener::Event &event : std::as_const(bus.events)) {
        if (event.path == focus.path)
            sent << event.kind + QLatin1Char(' ') + event.detail + QString::number(event.value);
    }
    // The focus first and once: a screen reader takes a second one as the
    // same event and lets the first go.
    QVERIFY2(!sent.isEmpty() && sent.first() == QLatin1String("StateChanged focused1")
                 && sent.count(QLatin1String("StateChanged focused1")) == 1,
             qPrintable(sent.join(QLatin1String(", "))));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
#endif
}

// Tab onto a seat: the screen reader finds its name, its role (a check box),
// its state and its description, and no key binding to read out.
void AccessibilityTest::seatOnBusHasNoKeyName()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("no accessibility bus here; accessibility_test_atspi runs this");
#ifndef TARVELLE_ATSPI_BUS
    QSKIP("built without the accessibility bus");
#else
    BusListener bus;
    QVERIFY(bus.connectToBus());
    QVERIFY(open());
    auto *fuel = control<QWidget>("txtFuel");
    QVERIFY(fuel);
    fuel->setFocus(Qt::TabFocusReason);
    QVERIFY(bus.waitForFocus(fuel->accessibleName()));
    bus.events.clear();
    control<QWidget>("clk1a")->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>("clk1a"));
    QVERIFY(QTest::qWaitFor([&bus] { return bus.focusGained() >= 0; }));
    const BusListener::Event seat = bus.events[bus.focusGained()];

    QCOMPARE(bus.property(seat, "org.a11y.atspi.Accessible", "Name").toString(),
             QStringLiteral("1A"));
    QCOMPARE(bus.property(seat, "org.a11y.atspi.Accessible", "Description").toString(),
             QStringLiteral("Seat 1A: empty"));
    const QDBusMessage role = bus.call(seat, "org.a11y.atspi.Accessible", "GetRole");
    QCOMPARE(role.arguments().value(0).toUInt(), 7u); // ATSPI_ROLE_CHECK_BOX
    // The states, in the first of two words of bits: focused (12), and checked
    // (4) once the seat is occupied.
    const auto states = [&bus, &seat] {
        const QDBusMessage reply = bus.call(seat, "org.a11y.atspi.Accessible", "GetState");
        return qdbus_cast<QList<uint>>(reply.arguments().value(0)).value(0);
    };
    QVERIFY(states() & (1u << 12));
    QVERIFY(!(states() & (1u << 4)));
    click(control<QWidget>("clk1a"));
    QVERIFY(states() & (1u << 4));
    QCOMPARE(bus.property(seat, "org.a11y.atspi.Accessible", "Description").toString(),
             QStringLiteral("Seat 1A: occupied"));
    const int actionCount = bus.property(seat, "org.a11y.atspi.Action", "NActions").toInt();
    QVERIFY(actionCount > 0);
    for (int index = 0; index < actionCount; ++index) {
        const QDBusMessage binding
            = bus.call(seat, "org.a11y.atspi.Action", "GetKeyBinding", {index});
        QVERIFY2(binding.type() == QDBusMessage::ReplyMessage, qPrintable(binding.errorMessage()));
        QCOMPARE(binding.arguments().value(0).toString(), QString());
    }
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
#endif
}

// The eight lines of the outline are drawing, not controls: the window's
// accessible children are its 38 controls, each once, in both directions.
void AccessibilityTest::outlineNotInTree()
{
    QVERIFY(open());
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_form.get());
    QVERIFY(window);
    QCOMPARE(window->childCount(), 38);
    QSet<QObject *> seen;
    for (int index = 0; index < window->childCount(); ++index) {
        QAccessibleInterface *child = window->child(index);
        QVERIFY(child);
        QVERIFY2(!qobject_cast<OutlineLine *>(child->object()),
                 qPrintable(child->object()->objectName()));
        QCOMPARE(window->indexOfChild(child), index);
        QCOMPARE(child->parent(), window);
        seen << child->object();
    }
    QCOMPARE(seen.size(), 38);
    const QList<OutlineLine *> lines = m_form->findChildren<OutlineLine *>();
    QCOMPARE(lines.size(), 8);
    for (OutlineLine *line : lines)
        QCOMPARE(window->indexOfChild(QAccessible::queryAccessibleInterface(line)), -1);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Tarvelle Cabrisan"));
}

void AccessibilityTest::returnClicksFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const char *name : {"clk1a", "clk9b", "clkFA", "Check1", "clkReset", "clkSave"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Return").arg(QLatin1String(name))))
            << name << int(Qt::Key_Return);
        QTest::newRow(qPrintable(QStringLiteral("%1, Enter").arg(QLatin1String(name))))
            << name << int(Qt::Key_Enter);
    }
}

// One key press and release, one click, with what the click does.
void AccessibilityTest::returnClicksFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QVERIFY(open());
    auto *seat1b = control<SeatButton>("clk1b");
    click(seat1b); // something for Reset to empty and Save to write
    QVERIFY(IsOccupied(seat1b->color()));
    auto *target = control<QPushButton>(qPrintable(button));
    QVERIFY(target);
    target->setFocus();
    QVERIFY(target->hasFocus());
    QSignalSpy clicks(target, &QAbstractButton::clicked);

    const Qt::KeyboardModifiers modifiers
        = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, Qt::Key(key), modifiers);

    QCOMPARE(clicks.count(), 1);
    QVERIFY(!target->isDown());
    if (auto *seat = qobject_cast<SeatButton *>(target))
        QVERIFY(IsOccupied(seat->color()));
    if (button == QLatin1String("Check1"))
        QVERIFY(target->isChecked());
    if (button == QLatin1String("clkReset"))
        QVERIFY(!IsOccupied(seat1b->color()));
    QCOMPARE(QFile::exists(loadFile()), button == QLatin1String("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

void AccessibilityTest::returnWithModifierDoesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const struct
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
    } held[] = {{"Ctrl", Qt::ControlModifier},
                {"Shift", Qt::ShiftModifier},
                {"Alt", Qt::AltModifier},
                {"Ctrl+Shift", Qt::ControlModifier | Qt::ShiftModifier}};
    for (const char *name : {"clk1a", "Check1", "clkSave"}) {
        for (const auto &keys : held) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2+Return").arg(name, keys.name)))
                << name << int(Qt::Key_Return) << int(keys.modifiers);
            QTest::newRow(qPrintable(QStringLiteral("%1, %2+Enter").arg(name, keys.name)))
                << name << int(Qt::Key_Enter) << int(keys.modifiers | Qt::KeypadModifier);
        }
    }
}

// Return with Ctrl, Shift or Alt held is some other command, not a click, as on
// Qt's own push buttons: nothing is pressed, toggled or saved.
void AccessibilityTest::returnWithModifierDoesNothing()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY(open());
    auto *target = control<QPushButton>(qPrintable(button));
    QVERIFY(target);
    target->setFocus();
    QSignalSpy presses(target, &QAbstractButton::pressed);
    QSignalSpy clicks(target, &QAbstractButton::clicked);

    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QStringLiteral("\r"));
    QCoreApplication::sendEvent(target, &press);
    QVERIFY(!target->isDown());
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers),
                      QStringLiteral("\r"));
    QCoreApplication::sendEvent(target, &release);

    QCOMPARE(presses.count(), 0);
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!target->isChecked());
    if (auto *seat = qobject_cast<SeatButton *>(target))
        QVERIFY(!IsOccupied(seat->color()));
    QVERIFY(!QFile::exists(loadFile()));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

// Held down, Return keeps the button pressed and clicks once, on release,
// however often the key repeats.
void AccessibilityTest::heldReturnClicksOnce()
{
    QVERIFY(open());
    auto *seat = control<SeatButton>("clk1a");
    QVERIFY(seat && seat->hasFocus());
    QSignalSpy presses(seat, &QAbstractButton::pressed);
    QSignalSpy clicks(seat, &QAbstractButton::clicked);

    sendKey(seat, QEvent::KeyPress, Qt::Key_Return, false);
    QVERIFY(seat->isDown());
    for (int repeat = 0; repeat < 3; ++repeat) {
        sendKey(seat, QEvent::KeyRelease, Qt::Key_Return, true);
        sendKey(seat, QEvent::KeyPress, Qt::Key_Return, true);
    }
    QVERIFY(seat->isDown());
    QCOMPARE(clicks.count(), 0);
    sendKey(seat, QEvent::KeyRelease, Qt::Key_Return, false);

    QCOMPARE(presses.count(), 1);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!seat->isDown());
    QVERIFY(IsOccupied(seat->color()));
}

// However the focus travels, no push button turns into the default button,
// which would take Return from the boxes and be drawn with a heavier frame.
void AccessibilityTest::noButtonBecomesDefault()
{
    QVERIFY(open());
    const QList<QPushButton *> buttons = m_form->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 23);
    for (int step = 0; step < 28; ++step) {
        for (QPushButton *button : buttons) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(),
                     qPrintable(button->objectName()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("clk1b"));
}

void AccessibilityTest::returnInBoxDoesNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    for (const char *name : {"txtAvgPassengerWeight", "txtAvgCrewWeight", "txtCargo", "txtFuel"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Return").arg(QLatin1String(name))))
            << name << int(Qt::Key_Return);
        QTest::newRow(qPrintable(QStringLiteral("%1, Enter").arg(QLatin1String(name))))
            << name << int(Qt::Key_Enter);
    }
}

void AccessibilityTest::returnInBoxDoesNothing()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QVERIFY(open());
    auto *edit = control<QLineEdit>(qPrintable(box));
    QVERIFY(edit);
    click(edit);
    QVERIFY(edit->hasFocus());
    const QString text = edit->text();
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (QAbstractButton *button : m_form->findChildren<QAbstractButton *>()) {
        spies << std::make_shared<QSignalSpy>(button, &QAbstractButton::pressed);
        spies << std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked);
    }

    const Qt::KeyboardModifiers modifiers
        = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(edit, Qt::Key(key), modifiers);

    QCOMPARE(edit->text(), text);
    QVERIFY(edit->hasFocus());
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    for (SeatButton *seat : m_form->findChildren<SeatButton *>())
        QVERIFY2(!IsOccupied(seat->color()), qPrintable(seat->objectName()));
    QVERIFY(!control<QPushButton>("Check1")->isChecked());
    QVERIFY(!QFile::exists(loadFile()));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

TARVELLE_WINDOW_TEST_MAIN(AccessibilityTest)

#include "accessibility_test.moc"
