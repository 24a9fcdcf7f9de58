// The floor: the least a Qt Widgets program of the loader's kind costs. One
// window of the loader window's size with one label whose caption a 100 ms
// timer sets, under the same style and font as the loader, and nothing else.
// The benchmark compares the loader against it.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // What ConfigureApplication sets for the loader, repeated here so that the
    // floor pays for the same style and font without linking any loader code.
    application.setApplicationName(QStringLiteral("floor"));
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(7.5);
    QApplication::setFont(font);

    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setFixedSize(604, 244);
    auto *label = new QLabel(QStringLiteral("Current A/C Weight"), &window);
    label->setGeometry(8, 8, 153, 17);

    // Every tick sets the caption the loader's weight display shows while
    // nothing changes: the same text each time, which repaints nothing, as in
    // the loader. Idle CPU then compares the two programs' own work per tick.
    const QString caption = QStringLiteral("Current A/C Weight: 10950 lbs");
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, label,
                     [label, &caption] { label->setText(caption); });
    timer.start(100);

    window.show();
    return application.exec();
}
