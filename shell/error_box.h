#pragma once
// The application's default error box, for errors that no command handles:
// the error's message followed by ".", the program title as the box's title,
// an error icon and OK. Dialogs take it as a replaceable function so that
// tests can see what would have been shown.
#include <QString>
#include <functional>

class QWidget;

namespace corvelle::shell {

using ErrorBox = std::function<void(QWidget* parent, const QString& message)>;

void ShowDefaultErrorBox(QWidget* parent, const QString& message);

}  // namespace corvelle::shell
