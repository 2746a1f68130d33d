// corvelle-cli speaks the user's language: German under a German locale,
// the English source texts elsewhere and for what has no translation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/german_locale.h"

namespace corvelle::test {
namespace {

struct TCase {
  std::vector<std::string> args;
  int status;
  std::string german;   // in stdout or stderr under LANG=de_DE.UTF-8
  std::string english;  // the same place under the test's own locale
};

TEST(CliLanguage, GermanUnderAGermanLocaleEnglishOtherwise) {
  if (!TGermanLocale::Available()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
  const TCase cases[] = {
      {{"--help"}, 0, "teilt eine Datei in einen nummerierten Satz", "cuts a file into a numbered"},
      {{"restore"},
       2,
       "corvelle-cli: restore braucht VOLUME und ZIELVERZEICHNIS; siehe 'corvelle-cli restore "
       "--help'\n",
       "corvelle-cli: restore needs VOLUME and DESTDIR; try 'corvelle-cli restore --help'\n"},
      {{}, 2, "Befehl fehlt", "missing command"},
      {{"stat"}, 2, "VOLUME fehlt", "VOLUME is missing"},
  };
  for (const TCase& c : cases) {
    const CliResult english = RunCli(c.args);
    CliResult german;
    {
      TGermanLocale locale;
      german = RunCli(c.args);
    }
    EXPECT_EQ(german.status, c.status) << c.german;
    EXPECT_EQ(english.status, c.status) << c.english;
    EXPECT_NE((german.out + german.err).find(c.german), std::string::npos)
        << german.out << german.err;
    EXPECT_NE((english.out + english.err).find(c.english), std::string::npos)
        << english.out << english.err;
  }
}

}  // namespace
}  // namespace corvelle::test
