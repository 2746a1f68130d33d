/*
 * Runs calls on the target's thread, waiting for them or not, and repeats a tick from a timer.
 */
#include "ui/qt_hand_over.h"

#include <QThread>

namespace corvelle::ui {

TQtHandOver::TQtHandOver(QObject* target) : target_(target) {
  QObject::connect(&ticker_, &QTimer::timeout, [this] {
    if (tick_) tick_();
  });
}

void TQtHandOver::RunAndWait(const std::function<void()>& call) {
  // A blocking queued call from the target's own thread would wait forever.
  if (QThread::currentThread() == target_->thread()) {
    call();
    return;
  }
  // Capturing `call` by reference holds because this thread blocks until the call has returned.
  QMetaObject::invokeMethod(
      target_, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void TQtHandOver::Post(std::function<void()> call) {
  // Queued even when posted from the target's own thread, so the call runs later from its event
  // loop.
  QMetaObject::invokeMethod(target_, std::move(call), Qt::QueuedConnection);
}

void TQtHandOver::StartTicking(std::chrono::milliseconds period, std::function<void()> tick) {
  tick_ = std::move(tick);
  ticker_.start(period);
}

void TQtHandOver::StopTicking() {
  ticker_.stop();
  tick_ = nullptr;
}

}  // namespace corvelle::ui
