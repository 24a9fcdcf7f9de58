#include "frmsplash.h"

#include "form1.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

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

} // namespace

frmSplash::frmSplash(const QString &programDirectory, QWidget *parent)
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
    // Decoded at the first paint, so the window is on screen without waiting
    // for the JPEG; and through a QImage, so it stays out of the pixmap cache
    // and goes with the splash.
    if (m_picture.isNull())
        m_picture = QPixmap::fromImage(QImage(QStringLiteral(":/splash/splash.jpg")));
    // Drawn at its own size from the top-left corner; its last rows fall below the window.
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void frmSplash::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void frmSplash::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release of the left button on the picture.
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        openLoader();
}

void frmSplash::openLoader()
{
    auto *loader = new Form1(m_programDirectory);
    loader->setAttribute(Qt::WA_DeleteOnClose);
    loader->show();
    close();
}
