#pragma once
// The splash window shown while the program starts.
#include <QWidget>

namespace corvelle::ui {

class TWaitDialog : public QWidget {
 public:
  explicit TWaitDialog(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace corvelle::ui
