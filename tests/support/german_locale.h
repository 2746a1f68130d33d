#pragma once
// Runs what a test starts under a German user's environment: LANG set to
// de_DE.UTF-8 and nothing that would override it, restored afterwards.
#include <optional>
#include <string>

namespace corvelle::test {

class TGermanLocale {
 public:
  TGermanLocale();
  ~TGermanLocale();
  TGermanLocale(const TGermanLocale&) = delete;
  TGermanLocale& operator=(const TGermanLocale&) = delete;

  // Whether the system has the locale (Debian builds only those asked for).
  static bool Available();

 private:
  struct TSaved {
    const char* name;
    std::optional<std::string> value;
  };
  TSaved saved_[4] = {{"LANG", {}}, {"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANGUAGE", {}}};
};

}  // namespace corvelle::test
