#include "windowhints_wayland.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRasterWindow>
#include <QWidget>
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

// A window of its own over both buttons, in the title bar's colour: the
// buttons are no longer seen, and a click there reaches this window, which
// does nothing with it, and not the title bar.
class ButtonCover : public QRasterWindow
{
public:
    explicit ButtonCover(QWindow *parent)
        : QRasterWindow(parent)
    {
        // The keyboard stays with the loader's controls when it is clicked.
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

// Puts the cover in place whenever the window is exposed, from the first
// time it is shown: Qt chooses the title bar then, and only a window with
// exactly Qt's frame has those buttons (a compositor's own frame has no
// margins inside the window, and at a scale factor other than 1 the frame
// is measured otherwise; both are left as they are).
class TitleBarWatch : public QObject
{
public:
    explicit TitleBarWatch(QWidget *window)
        : QObject(window)
        , m_window(window)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !m_native) {
            m_native = m_window->windowHandle();
            if (m_native)
                m_native->installEventFilter(this);
        } else if (watched == m_native && event->type() == QEvent::Expose) {
            place();
        }
        return false;
    }

private:
    void place()
    {
        if (m_native->frameMargins() != TitleBarFrame) {
            if (m_cover)
                m_cover->hide();
            return;
        }
        if (!m_cover)
            m_cover = new ButtonCover(m_native);
        // Only on a change: Qt exposes the window again when its cover moves.
        const QRect place = sizeButtons(m_native->width());
        if (m_cover->geometry() != place)
            m_cover->setGeometry(place);
        if (!m_cover->isVisible())
            m_cover->show();
    }

    QWidget *m_window;
    QPointer<QWindow> m_native;
    QPointer<ButtonCover> m_cover;
};

} // namespace

void CoverTitleBarSizeButtons(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        window->installEventFilter(new TitleBarWatch(window));
}
