#pragma once
// Carries the worker's calls to the Qt user-interface thread.
#include <QObject>
#include <QTimer>

#include "engine/job.h"

namespace corvelle::ui {

class TQtHandOver final : public engine::TUiHandOver {
 public:
  // Calls run on the thread that `target` lives on; the hand-over is made on
  // that thread.
  explicit TQtHandOver(QObject* target);

  void RunAndWait(const std::function<void()>& call) override;
  void Post(std::function<void()> call) override;
  void StartTicking(std::chrono::milliseconds period, std::function<void()> tick) override;
  void StopTicking() override;

 private:
  QObject* target_;
  QTimer ticker_;
  std::function<void()> tick_;
};

}  // namespace corvelle::ui
