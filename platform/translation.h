#pragma once
// The texts both programs show, in the user's language. The English texts
// are the source texts: a text without a translation is shown as it stands.
// The catalogs are gettext's, domain "corvelle", found beside the executable
// (locale/<language>/LC_MESSAGES/corvelle.mo, as in the build tree) or in
// ../share/locale/ relative to it (as installed).
#include <string>
#include <string_view>

namespace corvelle::platform {

inline constexpr const char* kTextDomain = "corvelle";

// Takes the user's locale from the environment and binds the catalogs.
// Called once at the start of a program, before any text is shown.
void StartTranslations();

// The catalog's directory for an executable directory (ending with "/").
std::string CatalogDirectoryFrom(const std::string& executableDirectory);

// The text in the user's language, or the text itself.
const char* Translate(const char* text);
std::string Translate(const std::string& text);

// A text a box or a terminal shows: the whole text translated when the
// catalog has it, else its longest head up to a line end that the catalog
// has, so that a specified question with an added line (a volume's name)
// still reads in the user's language.
std::string TranslateLines(std::string_view text);

}  // namespace corvelle::platform
