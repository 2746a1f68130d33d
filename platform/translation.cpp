#include "platform/translation.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "platform/process.h"

namespace corvelle::platform {

std::string CatalogDirectoryFrom(const std::string& executableDirectory) {
  namespace fs = std::filesystem;
  const fs::path beside = fs::path(executableDirectory) / "locale";
  std::error_code error;
  if (fs::is_directory(beside, error)) return beside.string();
  return (fs::path(executableDirectory) / ".." / "share" / "locale").lexically_normal().string();
}

void StartTranslations() {
  // Only the messages follow the user's locale: records, sizes, times and
  // the escaping of names keep the C rules whatever the language.
  std::setlocale(LC_MESSAGES, "");
  bindtextdomain(kTextDomain, CatalogDirectoryFrom(ExecutableDirectory()).c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

const char* Translate(const char* text) {
  if (text == nullptr || *text == '\0') return text;
  return dgettext(kTextDomain, text);
}

std::string Translate(const std::string& text) { return Translate(text.c_str()); }

std::string TranslateLines(std::string_view text) {
  // The longest head of the text, up to a line end, that the catalog knows:
  // a specified text keeps its own line breaks, and a line added after it (a
  // volume's name) is shown as it stands.
  for (std::size_t end = text.size();;) {
    const std::string head(text.substr(0, end));
    const std::string translated = Translate(head);
    if (translated != head) return translated + std::string(text.substr(end));
    if (end == 0) break;
    end = text.rfind('\n', end - 1);
    if (end == std::string_view::npos || end == 0) break;
  }
  return std::string(text);
}

}  // namespace corvelle::platform
