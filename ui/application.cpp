#include "application.h"
#include "focusstyle.h"
#include "form1.h"
#include "frmsplash.h"
#include "loaderaccessible.h"
#include "seataccessible.h"
#include "seatbutton.h"

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

// The loader's own accessible interfaces, for its seats and its window; Qt's
// for everything else.
QAccessibleInterface *accessibleInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(SeatButton::staticMetaObject.className()))
        return new SeatAccessible(static_cast<SeatButton *>(object));
    if (className == QLatin1String(Form1::staticMetaObject.className()))
        return new LoaderAccessible(static_cast<Form1 *>(object));
    return nullptr;
}

// While assistive technology listens, a text box takes in its focus (selects
// its text, moves its caret) only once Qt has told of the focus: Qt tells last,
// and a screen reader that hears of the box's selection or caret first takes
// the box as focused already and lets the focus itself pass unsaid, so an
// empty box went unsaid. The focus-in is handed to the box from the event
// loop, right after, if the box still has the focus.
class FocusFirst : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event of the program passes here: the type is looked at first.
        if (event->type() != QEvent::FocusIn || m_handing || !QAccessible::isActive())
            return false;
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QMetaObject::invokeMethod(
            this,
            [this, box = QPointer<QLineEdit>(box), reason] {
                if (!box || !box->hasFocus())
                    return;
                m_handing = true;
                QFocusEvent focusIn(QEvent::FocusIn, reason);
                QCoreApplication::sendEvent(box, &focusIn);
                m_handing = false;
            },
            Qt::QueuedConnection);
        return true;
    }

private:
    bool m_handing = false;
};

// The style, the font and the accessible interfaces: what every window needs
// before it is created.
void configureLook(QApplication &application)
{
    application.setApplicationName(QStringLiteral("tarvelle-loader"));
    // Matches the installed desktop entry, so desktops show the entry's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.tarvelle.loader"));
    application.setStyle(new FocusStyle);
    QAccessible::installFactory(&accessibleInterface);
    application.installEventFilter(new FocusFirst(&application));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    // Liberation Sans has Arial's metrics; at 7.5 pt the widest weight caption fits its label.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(7.5);
    QApplication::setFont(font);
}

// The program carries its caption font, the same face on every system. Arial,
// which the splash captions ask for, has the same metrics; where a system has
// neither (Wine, a stock Windows, a Linux desktop without fonts-liberation2)
// the carried face takes its place. A system that has the face shows its own.
void provideCaptionFont()
{
    if (!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-Regular.ttf"));
}

} // namespace

void ConfigureApplication(QApplication &application)
{
    configureLook(application);
    provideCaptionFont();
}

void SetWindowIcon()
{
    // Both windows take the application's icon. PNGs, one per size, keep the small
    // sizes sharp and need no SVG plugin. Title bars and task bars use up to 64
    // pixels; every size is sent to the X server as a window is created, so the
    // large ones are left to the desktop entry's icon.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/tarvelle-loader-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

frmSplash *StartLoader(QApplication &application)
{
    configureLook(application);
    auto *splash = new frmSplash;
    splash->show();
    // Whether the system has the face is known only once the font database is
    // read, 6 to 10 ms of start-up: it is read with the splash already on its way
    // to the screen, before its first paint, which then has the face.
    provideCaptionFont();
    QTimer::singleShot(0, &SetWindowIcon);
    return splash;
}
