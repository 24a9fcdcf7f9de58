// The loader window for users who do not use a mouse or do not see it well:
// what a screen reader hears for the boxes and seats, and Return and Enter
// on a focused button, which click it as Space does, while no button becomes
// the window's default and Return in a box clicks nothing.

#include "windowtest.h"

#include "form1.h"
#include "seatbutton.h"
#include "seatmap.h"

#include <QAccessible>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarvelle;

namespace {

QString accessibleText(QWidget *widget, QAccessible::Text text)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(text) : QStringLiteral("<no accessible interface>");
}

void sendKey(QWidget *widget, QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxNames_data();
    void boxNames();
    void seatNames();

    void returnClicksFocusedButton_data();
    void returnClicksFocusedButton();
    void heldReturnClicksOnce();
    void noButtonBecomesDefault();
    void returnInBoxDoesNothing_data();
    void returnInBoxDoesNothing();

private:
    bool open();
    template <typename T> T *control(const char *name) const
    {
        return m_form ? m_form->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QString loadFile() const { return m_dir->filePath(QStringLiteral("new_loads.txt")); }

    MessageCapture m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Form1> m_form;
};

void AccessibilityTest::init()
{
    m_messages.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void AccessibilityTest::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

bool AccessibilityTest::open()
{
    m_form = std::make_unique<Form1>(m_dir->path());
    m_form->show();
    return QTest::qWaitForWindowActive(m_form.get());
}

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

// A seat is named by its caption; whether it is taken is its description.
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
        QCOMPARE(interface->role(), QAccessible::Button);
        QCOMPARE(interface->text(QAccessible::Name), seat->text());
        const QString seatName = seat->text() == QLatin1String("FA")
            ? QStringLiteral("Flight attendant seat")
            : QStringLiteral("Seat ") + seat->text();
        QCOMPARE(interface->text(QAccessible::Description), seatName + QStringLiteral(": empty"));
        click(seat);
        QCOMPARE(interface->text(QAccessible::Name), seat->text());
        QCOMPARE(interface->text(QAccessible::Description),
                 seatName + QStringLiteral(": occupied"));
    }
    QCOMPARE(accessibleText(control<QWidget>("clk3B"), QAccessible::Name), QStringLiteral("3B"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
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
