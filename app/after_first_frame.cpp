/*
 * Runs a callback once, after a window's first paint or at a time limit, whichever comes first. A
 * watcher owned by the window filters its events: a paint queues Run for the next turn of the
 * event loop, and a single-shot timer bound to the watcher calls Run at the limit.
 */
#include "app/after_first_frame.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace tokivu {
namespace {

// Watches the window's events for its first paint; gone once it has run.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then)) {
        window.installEventFilter(this);
    }

    void Run() {
        if (!then_) return;
        // The callback is moved out and cleared before it runs. The later trigger, or a paint that
        // the callback itself causes, then finds nothing to do.
        const std::function<void()> then = std::move(then_);
        then_ = nullptr;
        deleteLater();
        then();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && then_) QTimer::singleShot(0, this, [this] { Run(); });
        return false;
    }

private:
    std::function<void()> then_;
};

}  // namespace

void AfterFirstFrame(QWidget& window, std::function<void()> then, int latestMs) {
    auto* watch = new FirstPaintWatch(window, std::move(then));
    QTimer::singleShot(latestMs, watch, [watch] { watch->Run(); });
}

}  // namespace tokivu
