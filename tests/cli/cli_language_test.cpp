// corvelle-cli speaks the user's language: German under a German locale,
// the English source texts elsewhere and for what has no translation.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "cli/error_line.h"
#include "engine/recovery/recovery_skipped.h"
#include "engine/volume_set.h"
#include "platform/translation.h"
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
      // Each command's help, whole: a change to its English drops all of its German.
      {{"split", "--help"}, 0, "Teilt QUELLE in die Volumes AUSGABE", "Cuts SOURCE into volumes"},
      {{"restore", "--help"},
       0,
       "Fügt den Satz, zu dem VOLUME gehört",
       "Joins the set that VOLUME"},
      {{"stat", "--help"}, 0, "Gibt aus, was der Eintrag von VOLUME sagt", "Prints what VOLUME's"},
      {{"verify", "--help"},
       0,
       "Prüft den Satz, zu dem VOLUME gehört",
       "Checks the set that VOLUME"},
      {{"repair", "--help"}, 0, "Baut jedes fehlende oder beschädigte Volume", "Rebuilds every"},
      {{"split", "-", "-"},
       2,
       "'-' (die Standardausgabe) kann nicht seine Ausgabe sein",
       "'-' (standard output) cannot be its output"},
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

// A question for a volume, as the terminal shows it: the specified words in
// their one-line German form, then the volume's file.
TEST(CliLanguage, AQuestionForAVolumeReadsInGerman) {
  if (!TGermanLocale::Available()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
  const std::string before = std::setlocale(LC_MESSAGES, nullptr);
  {
    TGermanLocale locale;
    platform::StartTranslations();
    EXPECT_EQ(cli::ErrorLine(engine::AskingFor(engine::kMultiFileEndOfVolumeQuestion, "/m/a2.vol")),
              "corvelle-cli: Das Ende des Volumes ist erreicht. Bitte legen Sie das nächste ein "
              "und antworten Sie OK, um fortzufahren, oder Abbrechen, um zu beenden. "
              "Volume-Datei: a2.vol");
  }
  std::setlocale(LC_MESSAGES, before.c_str());
}

// The restore's question for the next recovery volume, one line on the
// terminal, and the answers it takes.
TEST(CliLanguage, TheQuestionsOfSkippedDisksReadInGerman) {
  if (!TGermanLocale::Available()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
  const std::string before = std::setlocale(LC_MESSAGES, nullptr);
  {
    TGermanLocale locale;
    platform::StartTranslations();
    EXPECT_EQ(
        cli::ErrorLine(engine::AskingFor(engine::kRecoveryDiskOrSkipQuestion, "/m/a_#R1-rec.vol")),
        "corvelle-cli: Die übersprungenen Volumes werden aus den Wiederherstellungs-Volumes "
        "neu erstellt. Bitte legen Sie den Datenträger mit dem nächsten "
        "Wiederherstellungs-Volume ein und antworten Sie OK, um fortzufahren, "
        "„Datenträger überspringen“, um ohne ihn weiterzumachen, oder Abbrechen, um zu "
        "beenden. Volume-Datei: a_#R1-rec.vol");
    EXPECT_STREQ(platform::Translate("[O]K, [S]kip this disk or [C]ancel? "),
                 "[O]K, Datenträger über[s]pringen oder Abbre[c]hen? ");
  }
  std::setlocale(LC_MESSAGES, before.c_str());
}

}  // namespace
}  // namespace corvelle::test
