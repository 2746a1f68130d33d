#pragma once
// Answers the main window's message boxes from a script and records them.
#include <deque>
#include <functional>
#include <vector>

#include "ui/prompt.h"

namespace corvelle::test {

struct ShownBox {
  ui::TBoxKind kind;
  QString caption;
  QString text;
};

class RecordingPrompt final : public ui::TPrompt {
 public:
  std::deque<engine::TAnswer> answers;
  engine::TAnswer fallback = engine::TAnswer::Ok;
  // Runs before the answer is given (for example to check the window meanwhile).
  std::function<void(const ShownBox&)> onShow;
  std::vector<ShownBox> shown;

  engine::TAnswer Show(QWidget* parent, ui::TBoxKind kind, const QString& caption,
                       const QString& text) override;
  // Counts the boxes taken away; one taken away answers Cancel.
  void Withdraw() override { ++withdrawn; }
  int withdrawn = 0;
};

}  // namespace corvelle::test
