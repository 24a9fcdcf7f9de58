// The splash window: the picture of the Tarvelle in flight with the program's
// name over it. A click on the picture opens the loader window.
#pragma once

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

class frmSplash : public QWidget
{
    Q_OBJECT

public:
    // The loader window that the click opens saves into `programDirectory`.
    explicit frmSplash(const QString &programDirectory = QCoreApplication::applicationDirPath(),
                       QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openLoader();

    QString m_programDirectory;
    QPixmap m_picture; // in device pixels, for m_pictureRatio
    qreal m_pictureRatio = 0;
    bool m_pressed = false;
    bool m_loaderOpened = false;
};
