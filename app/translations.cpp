#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/shipped_files.h"
#include "platform/translation.h"

namespace corvelle::app {

bool InstallTranslations(QCoreApplication& application, const QLocale& locale) {
  platform::StartTranslations();
  // Parented to the application, so they live as long as it does.
  auto* qt = new QTranslator(&application);
  if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  auto* own = new QTranslator(&application);
  const QString directory = QString::fromStdString(platform::ShippedFilePath("translations"));
  if (!own->load(locale, "corvelle", "_", directory)) return false;
  QCoreApplication::installTranslator(own);
  return true;
}

}  // namespace corvelle::app
