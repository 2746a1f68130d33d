#include "ui/qt_hand_over.h"

#include <QThread>

namespace corvelle::ui {

void TQtHandOver::RunAndWait(const std::function<void()>& call) {
  // A blocking queued call from the target's own thread would wait forever.
  if (QThread::currentThread() == target_->thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(target_, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void TQtHandOver::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(target_, std::move(call), Qt::QueuedConnection);
}

}  // namespace corvelle::ui
