#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

#include "window/clock_window.h"

namespace tokivu {

// What the window tests look at and do inside the window.
class ClockWindowProbe {
public:
    explicit ClockWindowProbe(ClockWindow& window) : w_(window) {}

    PictureStore& Pictures() { return w_.parts_.Pictures; }
    SoundCues& Sounds() { return w_.cues_; }
    QTimer& TickTimer() { return w_.tickTimer_; }
    const QImage& Shown() const { return w_.presenter_.Shown(); }
    int Zoom() const { return w_.zoom_; }
    void Tick() { w_.Tick(); }
    // Saves now, where the window is, changed or not.
    void SaveNow() {
        w_.SettlePlace();
        w_.settings_->SaveAtEnd(w_.SettingsNow());
    }
    // Lets the window handle its events until a panel click has been heard
    // (and the END click has closed it).
    void WaitForClickPauses() {
        QElapsedTimer waited;
        waited.start();
        while ((w_.clickPause_.isActive() || w_.endAfterClick_.isActive()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    bool Ending() const { return w_.ending_; }

private:
    ClockWindow& w_;
};

}  // namespace tokivu
