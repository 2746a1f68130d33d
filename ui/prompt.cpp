#include "ui/prompt.h"

#include <QMessageBox>
#include <vector>

#include "program/title.h"

namespace corvelle::ui {
namespace {

class TMessageBoxPrompt final : public TPrompt {
 public:
  engine::TAnswer Show(QWidget* parent, TBoxKind kind, const QString& caption,
                       const QString& text) override {
    // Messages mark line breaks as "\n\r"; a box needs the line feed alone.
    QString shown = text;
    shown.replace("\n\r", "\n");
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);
    switch (kind) {
      case TBoxKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
      case TBoxKind::YesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
      case TBoxKind::Error:
      case TBoxKind::Warning:
        box.setIcon(kind == TBoxKind::Error ? QMessageBox::Critical : QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // A box closed through its title bar answers Cancel.
    open_.push_back(&box);
    const int answer = box.exec();
    open_.pop_back();
    if (answer == QMessageBox::Ok || answer == QMessageBox::Yes) return engine::TAnswer::Ok;
    return answer == QMessageBox::No ? engine::TAnswer::No : engine::TAnswer::Cancel;
  }

  void Withdraw() override {
    if (!open_.empty()) open_.back()->done(QMessageBox::Cancel);
  }

 private:
  std::vector<QMessageBox*> open_;  // the boxes being shown, the last on top
};

}  // namespace

TPrompt& MessageBoxPrompt() {
  static TMessageBoxPrompt prompt;
  return prompt;
}

void ShowDefaultError(TPrompt& prompt, QWidget* parent, const std::exception& error) {
  prompt.Show(parent, TBoxKind::Error, program::kProgramTitle,
              QString::fromUtf8(error.what()) + ".");
}

}  // namespace corvelle::ui
