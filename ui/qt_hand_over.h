#pragma once
// Carries the worker's calls to the Qt user-interface thread.
#include <QObject>

#include "engine/job.h"

namespace corvelle::ui {

class TQtHandOver final : public engine::TUiHandOver {
 public:
  // Calls run on the thread that `target` lives on.
  explicit TQtHandOver(QObject* target) : target_(target) {}

  void RunAndWait(const std::function<void()>& call) override;
  void Post(std::function<void()> call) override;

 private:
  QObject* target_;
};

}  // namespace corvelle::ui
