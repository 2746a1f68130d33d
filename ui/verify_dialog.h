#pragma once
// A check of a volume set, readable at a glance: whether a restore would
// succeed, the set's source, and every volume with its state. The check runs
// on a thread of its own (a checksum list, or the data choice, makes it read
// every volume) and can be stopped; the dialog shows its progress meanwhile.
// A set with recovery volumes is read against them too, and a set they can
// rebuild is one a restore would succeed with.
#include <QDialog>
#include <QStyle>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/set_check.h"
#include "platform/files.h"
#include "program/set_verdict.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace corvelle::ui {

class TVerifyDialog : public QDialog {
  Q_OBJECT

 public:
  // `picked`: the volume whose set is checked. The check starts at once.
  TVerifyDialog(platform::FileSystem& fs, const std::string& picked, QWidget* parent = nullptr);
  // Stops a check still running and waits for it (one read at the most).
  ~TVerifyDialog() override;

  // Checks the set again, reading every volume to its end when the data
  // choice is ticked. Nothing while a check runs.
  void Check();
  // Asks the running check to stop; it shows what it found until then.
  void Stop();
  bool Checking() const { return checker_.joinable(); }

  // The verdict line at the top, the volumes' table (none for a file that
  // is no volume), and the controls (for tests).
  QString Verdict() const;
  // The line under it on the set's recovery volumes; "" for a set without.
  QString RecoveryLine() const { return recoveryLine_; }
  QTableWidget* Volumes() const { return volumes_; }
  QCheckBox* DataChoice() const { return dataChoice_; }
  QPushButton* StopButton() const { return stopButton_; }
  QPushButton* CheckButton() const { return checkButton_; }

 signals:
  // A check has ended: with its result and verdict, or with the error that
  // ended it.
  void Checked(const engine::TSetCheck& check, program::TRestoreVerdict verdict);
  void Failed(const QString& error);

 protected:
  // Close, Escape and the window's own close stop a running check; the
  // dialog is hidden at once and closes when the check has let go.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Finish(std::optional<program::TVerifiedSet> set, const std::string& failure);
  void ShowVerdict(const QString& text, std::optional<QStyle::StandardPixmap> icon);
  void ShowCheck(const program::TVerifiedSet& set);

  platform::FileSystem& fs_;
  std::string picked_;
  QString verdict_;
  QString recoveryLine_;
  QLabel* picture_ = nullptr;
  QLabel* verdictLabel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QWidget* body_ = nullptr;  // what the last check found
  QVBoxLayout* layout_ = nullptr;
  QTableWidget* volumes_ = nullptr;
  QCheckBox* dataChoice_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  bool closing_ = false;  // closed while checking: closes when the check ends
  std::stop_source stop_;
  std::thread checker_;
};

}  // namespace corvelle::ui
