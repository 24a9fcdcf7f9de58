// The loader window: the cabin seat map, the four entry boxes, the fuel switch,
// the two weight displays, Reset and Save. Every rule lives in the core; this
// window reads its controls, calls the core, and shows what comes back.
#pragma once

#include "model/loadingstate.h"
#include "output/stationlist.h"

#include <QCoreApplication>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class SeatButton;

class Form1 : public QWidget
{
    Q_OBJECT

public:
    // Save writes into `programDirectory`, entered by its native name so that
    // any name works; empty: the folder of the executable.
    explicit Form1(const std::filesystem::path &programDirectory = {}, QWidget *parent = nullptr);
    // The same for a folder as Qt names it.
    explicit Form1(const QString &programDirectory, QWidget *parent = nullptr);

    // Where messages go; showMessageBox by default, so that tests can answer them.
    using MessageHandler = std::function<void(QWidget *parent, const QString &text)>;
    static void setMessageHandler(MessageHandler handler);
    // The message box in which the loader tells the user, modal to `parent`.
    static void showMessageBox(QWidget *parent, const QString &text);

    const tarvelle::LoadingState &loadingState() const { return m_state; }

    // One tick of Timer1.
    void refreshWeight();

private:
    void loadStep();
    void changeCrewWeight();
    void toggleSeat(SeatButton *seat);
    void reset();
    void save();
    void report(const QString &text);
    template <typename Handler> void guarded(Handler handler);

    std::filesystem::path m_programDirectory;
    bool m_inProgramDirectory = false; // the load step made it the working directory
    tarvelle::LoadingState m_state;
    std::array<SeatButton *, tarvelle::SeatCount> m_seats {}; // in station order
    QLabel *m_currentWeight = nullptr;
    QLabel *m_emptyWeight = nullptr;
    QPushButton *m_includeFuel = nullptr;
    QLineEdit *m_fuel = nullptr;
    QLineEdit *m_passengerWeight = nullptr;
    QLineEdit *m_crewWeight = nullptr;
    QLineEdit *m_cargo = nullptr;
    // The state the last refresh left, empty once a box it reads or the fuel
    // switch changes. The weight follows from these alone, so while they stay
    // the same a tick has nothing to redo.
    std::optional<tarvelle::LoadingState> m_lastRefresh;
};
