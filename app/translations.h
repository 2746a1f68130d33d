#pragma once
// The window program in the user's language: Qt's own texts (the buttons of
// its boxes), the windows' texts, and the texts it shares with the terminal
// program. English, the source language, needs nothing loaded.
#include <QLocale>

class QCoreApplication;

namespace corvelle::app {

// Loads the translations for `locale` into the application; a language
// without a translation keeps the English texts. Returns whether the
// windows' own translation was found.
bool InstallTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace corvelle::app
