#pragma once
// Modal message boxes behind one interface, so that tests answer them
// without a window on screen.
#include <QString>
#include <exception>

#include "engine/job.h"

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace corvelle::ui {

enum class TBoxKind {
  Question,  // question symbol, OK and Cancel
  Error,     // error symbol, OK
  Warning,   // warning symbol, OK
  YesNo,     // question symbol, Yes (answers Ok), No and Cancel
  // question symbol, OK, "Skip this disk" (answers Skip) and Cancel
  QuestionOrSkip,
};

class TPrompt {
 public:
  virtual ~TPrompt() = default;
  // Shows a modal box and returns the answer; closing the box is Cancel.
  virtual engine::TAnswer Show(QWidget* parent, TBoxKind kind, const QString& caption,
                               const QString& text) = 0;
  // Takes away the box this prompt showed last while it is still open: its
  // Show returns Cancel.
  virtual void Withdraw() = 0;
};

// The real message boxes.
TPrompt& MessageBoxPrompt();
// Sets up `box` as the real prompt shows a box of `kind`; the Skip button
// of QuestionOrSkip, else nullptr.
QAbstractButton* SetUpBox(QMessageBox& box, TBoxKind kind, const QString& caption,
                          const QString& text);

// The application's error box for an error no handler caught: the message
// followed by ".", the program title as caption, an error symbol.
void ShowDefaultError(TPrompt& prompt, QWidget* parent, const std::exception& error);

}  // namespace corvelle::ui
