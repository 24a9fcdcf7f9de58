#include "frmsplash.h"

#include "form1.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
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
// a seat. The loader takes no mouse button events until the gesture that
// opened it is over: a press within the double-click interval is swallowed
// with everything up to its release. Then, or when the interval passes with
// no press, the guard goes.
class GestureGuard : public QObject
{
public:
    explicit GestureGuard(QWidget *loader)
        : QObject(loader)
        , m_window(loader->windowHandle())
    {
        setObjectName(QStringLiteral("splashGestureGuard"));
        m_window->installEventFilter(this);
        QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this, [this] {
            if (!m_swallowing)
                end();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_swallowing = true;
            return true;
        case QEvent::MouseMove:
            return m_swallowing;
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
    void end()
    {
        if (m_window)
            m_window->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWindow> m_window;
    bool m_swallowing = false;
};

} // namespace

frmSplash::frmSplash(const std::filesystem::path &programDirectory, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_programDirectory(programDirectory)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(640, 433);
    // Places in twips / 15.
    caption("Label1", "Tarvelle ", 48, QRect(136, 8, 393, 65), this);
    caption("Label2", "Cabrisan", 36, QRect(176, 64, 305, 49), this);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred = rect();
        centred.moveCenter(screen->geometry().center());
        move(centred.topLeft());
    }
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

void frmSplash::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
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
        openLoader();
}

void frmSplash::openLoader()
{
    m_loaderOpened = true;
    auto *loader = new Form1(m_programDirectory);
    loader->setAttribute(Qt::WA_DeleteOnClose);
    loader->show();
    new GestureGuard(loader);
    close();
}
