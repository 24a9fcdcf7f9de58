#include "frmsplash.h"

#include "form1.h"
#include "windowhints.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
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

const QString SmallPicture = QStringLiteral(":/splash/splash.jpg");
const QString LargePicture = QStringLiteral(":/splash/splash@2x.jpg");

// The picture for a screen of a density it was not rendered for: the next
// sharper one scaled smoothly.
QImage scaledPicture(qreal ratio)
{
    const QSize size(qRound(640 * ratio), qRound(445 * ratio));
    QImage picture = QImage(ratio > 1 ? LargePicture : SmallPicture)
                         .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Drawn in device pixels, whatever ratio the file's name gives it.
    picture.setDevicePixelRatio(1);
    return picture;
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

void frmSplash::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Drawn pixel for pixel from the top-left corner; its last rows fall below the window.
    const qreal ratio = painter.device()->devicePixelRatio();
    painter.scale(1 / ratio, 1 / ratio);
    if (ratio != 1 && ratio != 2) {
        painter.drawImage(0, 0, scaledPicture(ratio));
        return;
    }
    // The picture rendered for the screen, decoded at each paint (the window's
    // own pixels keep it between paints) and in bands of rows, each drawn and
    // let go before the next: the whole decoded picture beside the window's
    // pixels would be the program's peak memory. Only the bands the paint
    // needs are decoded.
    const QString file = ratio == 1 ? SmallPicture : LargePicture;
    const QRect wanted
        = QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio)
              .toAlignedRect();
    const int bandRows = qRound(144 * ratio);
    for (int top = wanted.top() / bandRows * bandRows; top <= wanted.bottom(); top += bandRows) {
        QImageReader reader(file);
        const QRect band
            = QRect(wanted.left(), top, wanted.width(), bandRows) & QRect(QPoint(), reader.size());
        if (band.isEmpty())
            break;
        reader.setClipRect(band);
        QImage part = reader.read();
        part.setDevicePixelRatio(1); // as above
        painter.drawImage(band.topLeft(), part);
    }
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
