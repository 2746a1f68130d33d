/*
 * Puts the process environment into a German locale for the object's lifetime: the constructor
 * keeps and clears the listed variables before setting LANG, and the destructor puts the kept ones
 * back or unsets those that were not set.
 */
#include "tests/support/german_locale.h"

#include <clocale>
#include <cstdlib>

namespace corvelle::test {

TGermanLocale::TGermanLocale() {
  for (TSaved& saved : saved_) {
    if (const char* value = std::getenv(saved.name)) saved.value = value;
    ::unsetenv(saved.name);
  }
  ::setenv("LANG", "de_DE.UTF-8", 1);
}

TGermanLocale::~TGermanLocale() {
  for (const TSaved& saved : saved_) {
    if (saved.value)
      ::setenv(saved.name, saved.value->c_str(), 1);
    else
      ::unsetenv(saved.name);
  }
}

bool TGermanLocale::Available() {
  // Copied into a string, because the next setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string before = std::setlocale(LC_MESSAGES, nullptr);
  const bool found = std::setlocale(LC_MESSAGES, "de_DE.UTF-8") != nullptr;
  std::setlocale(LC_MESSAGES, before.c_str());
  return found;
}

}  // namespace corvelle::test
