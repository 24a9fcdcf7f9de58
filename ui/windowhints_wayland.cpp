#include "windowhints.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QPainter>
#include <QPalette>
#include <QRasterWindow>
#include <QWindow>

namespace {

// Qt's title bar for compositors that draw no frame (its "bradient"
// decoration, in Qt 6.4 and 6.8 alike): a frame of these margins, and at the
// title bar's right end three buttons 18 pixels square, 5 apart and centred
// in its height, the last 8 pixels from the frame's edge: minimise, maximise,
// close. It draws all three and obeys a click on any of them whatever the
// window's flags say. Under weston a maximise then ends the program (a
// window of fixed size cannot take the maximised size, and weston takes its
// buffer for a protocol error), and a minimise hides the window where there
// is no task bar to bring it back.
const QMargins TitleBarFrame(3, 30, 3, 3);
constexpr int ButtonSide = 18;
constexpr int ButtonGap = 5;
constexpr int ButtonsRight = 8;

// Where the minimise and maximise buttons lie together, in the window's own
// coordinates (the title bar is above the window, at negative y), with a
// pixel more all round, so that a click on their very edge reaches neither.
QRect sizeButtons(int windowWidth)
{
    const int frameWidth = TitleBarFrame.left() + windowWidth + TitleBarFrame.right();
    const int right = frameWidth - ButtonsRight - ButtonSide - ButtonGap;
    const int left = right - 2 * ButtonSide - ButtonGap;
    const int top = (TitleBarFrame.top() - ButtonSide) / 2;
    return QRect(left - TitleBarFrame.left(), top - TitleBarFrame.top(), right - left, ButtonSide)
        .adjusted(-1, -1, 1, 1);
}

const QString CoverName = QStringLiteral("sizeButtonsCover");

// A window of its own over both buttons, in the title bar's colour: the
// buttons are no longer seen, and a click there reaches this window, which
// does nothing with it, and not the title bar.
class ButtonCover : public QRasterWindow
{
public:
    explicit ButtonCover(QWindow *parent)
        : QRasterWindow(parent)
    {
        setObjectName(CoverName);
        // The keyboard stays with the window's controls when it is clicked.
        setFlag(Qt::WindowDoesNotAcceptFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The title bar is drawn in the application palette's window colour.
        const QPalette palette = QGuiApplication::palette();
        QPainter(this).fillRect(QRect(QPoint(), size()), palette.color(QPalette::Window));
    }
};

// Puts a window's cover in place each time the window is exposed: Qt chooses
// its title bar when the window first shows. Only a window with exactly Qt's
// frame has those buttons (a compositor's own frame has no margins inside
// the window, and at a scale factor other than 1 the frame is measured
// otherwise; both are left as they are), and only one of fixed size keeps
// none of them.
class SizeButtonsWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType())
            place(static_cast<QWindow *>(watched));
        return false;
    }

private:
    static void place(QWindow *window)
    {
        if (window->parent() || window->minimumSize() != window->maximumSize())
            return;
        auto *cover = window->findChild<QWindow *>(CoverName, Qt::FindDirectChildrenOnly);
        if (window->frameMargins() != TitleBarFrame) {
            if (cover)
                cover->hide();
            return;
        }
        if (!cover)
            cover = new ButtonCover(window);
        // Only on a change: Qt exposes the window again when its cover moves.
        const QRect where = sizeButtons(window->width());
        if (cover->geometry() != where)
            cover->setGeometry(where);
        if (!cover->isVisible())
            cover->show();
    }
};

} // namespace

void CoverFixedSizeButtons(QApplication &application)
{
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        application.installEventFilter(new SizeButtonsWatch(&application));
}
