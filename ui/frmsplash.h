// The splash window: the picture of the Tarvelle in flight with the program's
// name over it. A click on the picture opens the loader window.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <filesystem>

class frmSplash : public QWidget
{
    Q_OBJECT

public:
    // The loader window that the click opens saves into `programDirectory`;
    // empty: the executable's folder, found by its bytes.
    explicit frmSplash(const std::filesystem::path &programDirectory = {},
                       QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openLoader();

    std::filesystem::path m_programDirectory;
    QPixmap m_picture; // in device pixels, for m_pictureRatio
    qreal m_pictureRatio = 0;
    bool m_pressed = false;
    bool m_loaderOpened = false;
};
