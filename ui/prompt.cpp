/*
 * Shows modal message boxes and turns the button pressed into an engine answer. SetUpBox dresses a
 * box by its kind and hands back the Skip button, which Show needs to recognise that answer. Show
 * also keeps a stack of its open boxes, through which Withdraw can end the top one while its exec
 * is still running.
 */
#include "ui/prompt.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "program/title.h"

namespace corvelle::ui {

QAbstractButton* SetUpBox(QMessageBox& box, TBoxKind kind, const QString& caption,
                          const QString& text) {
  // Messages mark line breaks as "\n\r"; a box needs the line feed alone.
  QString shown = text;
  shown.replace("\n\r", "\n");
  QAbstractButton* skip = nullptr;
  box.setWindowTitle(caption);
  box.setText(shown);
  // Without this Qt guesses the format, and a text that looks like markup would be rendered
  // instead of shown as written.
  box.setTextFormat(Qt::PlainText);
  switch (kind) {
    case TBoxKind::Question:
    case TBoxKind::QuestionOrSkip:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      if (kind == TBoxKind::QuestionOrSkip)
        skip = box.addButton(QCoreApplication::translate("TPrompt", "Skip this disk"),
                             QMessageBox::ActionRole);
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
  return skip;
}

namespace {

class TMessageBoxPrompt final : public TPrompt {
 public:
  engine::TAnswer Show(QWidget* parent, TBoxKind kind, const QString& caption,
                       const QString& text) override {
    QMessageBox box(parent);
    QAbstractButton* skip = SetUpBox(box, kind, caption, text);
    // A box closed through its title bar answers Cancel.
    open_.push_back(&box);
    // exec runs its own event loop, so Withdraw or another Show can be called before it returns.
    // Nested boxes end in reverse order, which is why pop_back removes the right one.
    const int answer = box.exec();
    open_.pop_back();
    // Skip is an added button without a standard code, so it is told by the clicked button and not
    // by `answer`.
    if (skip && box.clickedButton() == skip) return engine::TAnswer::Skip;
    if (answer == QMessageBox::Ok || answer == QMessageBox::Yes) return engine::TAnswer::Ok;
    return answer == QMessageBox::No ? engine::TAnswer::No : engine::TAnswer::Cancel;
  }

  void Withdraw() override {
    // done makes exec return Cancel. The box stays on the stack until its own Show pops it.
    if (!open_.empty()) open_.back()->done(QMessageBox::Cancel);
  }

 private:
  std::vector<QMessageBox*> open_;  // the boxes being shown, the last on top
};

}  // namespace

// One prompt serves all callers, so they share its stack of open boxes.
TPrompt& MessageBoxPrompt() {
  static TMessageBoxPrompt prompt;
  return prompt;
}

void ShowDefaultError(TPrompt& prompt, QWidget* parent, const std::exception& error) {
  prompt.Show(parent, TBoxKind::Error, program::kProgramTitle,
              QString::fromUtf8(error.what()) + ".");
}

}  // namespace corvelle::ui
