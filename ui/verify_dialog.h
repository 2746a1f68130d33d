#pragma once
// What a check of a volume set found, readable at a glance: whether a
// restore would succeed, the set's source, and every volume with its state.
#include <QDialog>
#include <string>

#include "engine/set_check.h"

class QTableWidget;

namespace corvelle::ui {

class TVerifyDialog : public QDialog {
  Q_OBJECT

 public:
  // `picked`: the volume the check started from.
  TVerifyDialog(const std::string& picked, const engine::TSetCheck& check,
                QWidget* parent = nullptr);

  // The verdict line at the top, and the volumes' table (for tests).
  QString Verdict() const;
  QTableWidget* Volumes() const { return volumes_; }

 private:
  QString verdict_;
  QTableWidget* volumes_ = nullptr;
};

}  // namespace corvelle::ui
