// The shared texts in the user's language, through the built catalogs.
#include "platform/translation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/support/german_locale.h"

namespace corvelle::platform {
namespace {

class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::TGermanLocale::Available())
      GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
    before_ = std::setlocale(LC_MESSAGES, nullptr);
    StartTranslations();
  }
  void TearDown() override {
    if (!before_.empty()) std::setlocale(LC_MESSAGES, before_.c_str());
  }
  test::TGermanLocale locale_;
  std::string before_;
};

TEST_F(TranslationTest, WholeTextsHeadsWithAnAddedLineAndUnknownTexts) {
  const std::string question =
      "Reached the end of volume. Please insert the next\n\r disk and click on OK to continue or "
      "Cancel to Stop.";
  const struct {
    std::string english, german;
  } cases[] = {
      {"Finished sucessfuly", "Erfolgreich beendet"},
      // A question keeps the specified text's line breaks; the volume's name
      // added on a line of its own stays as it is.
      {question + "\n/media/disk/a_#2.vol",
       "Das Ende des Volumes ist erreicht. Bitte legen Sie den nächsten\n\r Datenträger ein und "
       "klicken Sie auf OK, um fortzufahren, oder auf Abbrechen, um zu beenden.\n"
       "/media/disk/a_#2.vol"},
      {"a text nobody translated\nsecond line", "a text nobody translated\nsecond line"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateLines(c.english), c.german);
}

TEST(CatalogDirectory, BesideTheExecutableOrInstalled) {
  EXPECT_EQ(CatalogDirectoryFrom("/nonexistent/usr/bin/"), "/nonexistent/usr/share/locale");
}

}  // namespace
}  // namespace corvelle::platform
