// The splash window: the picture of the Tarvelle in flight with the program's
// name over it. A click on the picture, or Return, Enter or Space, opens the
// loader window; the window system's close command ends the program.
#pragma once

#include <QPointF>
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
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    enum class Opener { Click, Key };
    void openLoader(Opener opener);

    std::filesystem::path m_programDirectory;
    // The left press that may become the click: when and where on the screen.
    bool m_pressed = false;
    quint64 m_pressTime = 0;
    QPointF m_pressPosition;
    int m_pressedKey = 0; // a key that opens the loader on its release
    bool m_loaderOpened = false;
};
