#include "frmsplash.h"

#include "form1.h"
#include "windowhints.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

namespace {

// A caption over the picture. A plain label would pass a click on to the
// window beneath and open the loader; the captions keep their clicks.
class SplashLabel : public QLabel
{
public:
    SplashLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    { }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
};

QLabel *caption(const char *name, const char *text, int pointSize, QRect place, QWidget *parent)
{
    auto *label = new SplashLabel(QLatin1String(text), parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The picture for a screen of `ratio` device pixels per pixel: the one rendered
// for it where there is one, else the next sharper one scaled smoothly.
QImage pictureFor(qreal ratio)
{
    const QString small = QStringLiteral(":/splash/splash.jpg");
    const QString large = QStringLiteral(":/splash/splash@2x.jpg");
    if (ratio == 1)
        return QImage(small);
    if (ratio == 2)
        return QImage(large);
    const QSize size(qRound(640 * ratio), qRound(445 * ratio));
    return QImage(ratio > 1 ? large : small)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The splash closes as the first click of a double click ends, and the
// loader window may open under the pointer: the second press would land on
// a control. The window system's own rule tells that press from a new
// click: the same button, within the double-click interval of the press
// that opened the loader by the events' own time stamps, and within the
// double-click distance of it, with no move in between that went farther.
// That press is swallowed with everything up to its release, and the guard
// goes; any other press, or a move too far, ends the guard and goes through.
class GestureGuard : public QObject
{
public:
    GestureGuard(QWidget *loader, quint64 pressTime, QPointF pressPosition)
        : QObject(loader)
        , m_window(loader->windowHandle())
        , m_pressTime(pressTime)
        , m_pressPosition(pressPosition)
    {
        setObjectName(QStringLiteral("splashGestureGuard"));
        m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (!m_swallowing && !makesDoubleClick(static_cast<QMouseEvent *>(event))) {
                end();
                return false;
            }
            m_swallowing = true;
            return true;
        case QEvent::MouseButtonDblClick:
            return m_swallowing;
        case QEvent::MouseMove:
            if (m_swallowing)
                return true;
            if (!nearPress(static_cast<QMouseEvent *>(event)->globalPosition()))
                end();
            return false;
        case QEvent::MouseButtonRelease:
            if (!m_swallowing)
                return false;
            if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
                end();
            return true;
        default:
            return false;
        }
    }

private:
    bool makesDoubleClick(const QMouseEvent *press) const
    {
        const qint64 elapsed = qint64(press->timestamp()) - qint64(m_pressTime);
        // Too far a press ended the guard already: the toolkit sends a move
        // to a press's place before the press.
        return press->button() == Qt::LeftButton && elapsed >= 0
            && elapsed < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }

    bool nearPress(QPointF position) const
    {
        const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        return qAbs(position.x() - m_pressPosition.x()) <= distance
            && qAbs(position.y() - m_pressPosition.y()) <= distance;
    }

    void end()
    {
        if (m_window)
            m_window->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWindow> m_window;
    quint64 m_pressTime;
    QPointF m_pressPosition;
    bool m_swallowing = false;
};

// Return, keypad Enter and Space, without Ctrl, Alt, Shift or Meta.
bool opensLoader(const QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

frmSplash::frmSplash(const std::filesystem::path &programDirectory, QWidget *parent)
    // An ordinary window without frame: window managers treat a splash-type
    // window apart (some hide it on a click, some will not close it).
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_programDirectory(programDirectory)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Tarvelle Cabrisan"));
    setAccessibleDescription(
        tr("Press Return or Space, or click the picture, to open the loader."));
    setFixedSize(640, 433);
    // Places in twips / 15.
    caption("Label1", "Tarvelle ", 48, QRect(136, 8, 393, 65), this);
    caption("Label2", "Cabrisan", 36, QRect(176, 64, 305, 49), this);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred = rect();
        centred.moveCenter(screen->geometry().center());
        move(centred.topLeft());
    }
    AskNoTaskBarEntry(this);
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Decoded at the first paint, so the window is on screen without waiting
    // for the JPEG; and through a QImage, so it stays out of the pixmap cache
    // and goes with the splash. Again when the window moves to a screen of
    // another density.
    const qreal ratio = painter.device()->devicePixelRatio();
    if (m_picture.isNull() || m_pictureRatio != ratio) {
        QImage picture = pictureFor(ratio);
        picture.setDevicePixelRatio(1);
        m_picture = QPixmap::fromImage(std::move(picture));
        m_pictureRatio = ratio;
    }
    // Drawn pixel for pixel from the top-left corner; its last rows fall below the window.
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawPixmap(0, 0, m_picture);
}

void frmSplash::showEvent(QShowEvent *)
{
    // Keys reach the splash from the start, without a click first.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void frmSplash::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressTime = event->timestamp();
    m_pressPosition = event->globalPosition();
}

void frmSplash::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release of the left button on the picture.
    // Once it has opened the loader, the rest of a double click that the
    // window system had already sent here opens nothing more.
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()) && !m_loaderOpened;
    m_pressed = false;
    if (click)
        openLoader(Opener::Click);
}

// A key opens the loader as it is released, as a button clicks on Space: the
// release and a held key's repeats stay with the splash.
void frmSplash::keyPressEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        m_pressedKey = opensLoader(event) ? event->key() : 0;
}

void frmSplash::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    const bool open = m_pressedKey != 0 && event->key() == m_pressedKey && !m_loaderOpened;
    m_pressedKey = 0;
    if (open)
        openLoader(Opener::Key);
}

void frmSplash::openLoader(Opener opener)
{
    m_loaderOpened = true;
    auto *loader = new Form1(m_programDirectory);
    loader->setAttribute(Qt::WA_DeleteOnClose);
    loader->show();
    // Active, so that keys reach its first seat at once: some window managers
    // give a new window the focus only when asked.
    loader->activateWindow();
    if (opener == Opener::Click)
        new GestureGuard(loader, m_pressTime, m_pressPosition);
    close();
}
