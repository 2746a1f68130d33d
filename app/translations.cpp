#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

#include "platform/shipped_files.h"
#include "platform/translation.h"

namespace corvelle::app {
namespace {

// The catalog names a class's texts by the class alone ("TVerifyDialog"),
// as the forms do; tr() in a class of a namespace asks for
// "corvelle::ui::TVerifyDialog". Such a context is looked up as it stands,
// then by its last part.
class TOwnTranslator final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    QString text = QTranslator::translate(context, source, disambiguation, n);
    if (!text.isNull() || !context) return text;
    const char* last = std::strrchr(context, ':');
    return last ? QTranslator::translate(last + 1, source, disambiguation, n) : text;
  }
};

}  // namespace

bool InstallTranslations(QCoreApplication& application, const QLocale& locale) {
  platform::StartTranslations();
  // Parented to the application, so they live as long as it does.
  auto* qt = new QTranslator(&application);
  if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  auto* own = new TOwnTranslator(&application);
  const QString directory = QString::fromStdString(platform::ShippedFilePath("translations"));
  if (!own->load(locale, "corvelle", "_", directory)) return false;
  QCoreApplication::installTranslator(own);
  return true;
}

}  // namespace corvelle::app
