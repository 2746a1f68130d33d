#pragma once
// The application's error box for an error that no command handles (the
// message followed by ".", the program title as the box's title, an error
// icon). The program hands it to the dialogs; tests hand in a recorder.
#include <exception>
#include <functional>

class QWidget;

namespace corvelle::shell {

using ErrorBox = std::function<void(QWidget* parent, const std::exception& error)>;

}  // namespace corvelle::shell
