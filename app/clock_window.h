#pragma once
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/seeded_random.h"
#include "media/buffer_canvas.h"
#include "media/local_clock.h"
#include "media/picture_store.h"
#include "media/sound_backend.h"
#include "media/sound_cues.h"

namespace tokivu {

// What a test replaces; empty members take the real thing.
struct WindowSeams {
    TimeSource* Time = nullptr;
    RandomSource* Random = nullptr;
    SoundBackend* Sound = nullptr;
    std::string ExeDir;  // with a trailing '/'; default: the executable's folder
};

// The clock's one window: a 189 x 163 hexagon that stays on top.
class TFMC : public QWidget {
    Q_OBJECT
public:
    explicit TFMC(WindowSeams seams = {});
    ~TFMC() override;

    void FormCreate();
    void FormDestroy();
    void Timer1Timer();
    void FormKeyDown(uint16_t key);
    void FormKeyUp(uint16_t key);
    void FormMouseUp(Qt::MouseButton button, int x, int y);
    void ClickFeedback();
    void Pause(int ms);
    void SaveSettings();

    ClockState State;
    std::string ExeDir;

    Clock& Core() { return clock_; }
    PictureStore& Pictures() { return pictures_; }
    SoundCues& Sounds() { return cues_; }
    QTimer& Timer1() { return timer1_; }
    // The picture the window shows: what the last CopyToWindow left there.
    const QImage& Shown() const { return shown_; }

    static const QPolygon& Hexagon();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadSettings();
    void HandleLeftButtonDown(QMouseEvent* event);

    std::unique_ptr<SoundBackend> ownSound_;
    SeededRandom ownRandom_{0};
    LocalClock ownTime_;
    bool seededByTest_;

    PictureStore pictures_;
    BufferCanvas canvas_;
    SoundCues cues_;
    Clock clock_;
    QTimer timer1_;
    QImage shown_;

    bool closing_ = false;
    // Set while the window follows the mouse itself (no window manager move).
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace tokivu
