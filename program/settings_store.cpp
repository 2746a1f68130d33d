/*
 * Loads the program's settings from two stores into shared objects that callers reach by
 * reference. The preferences live in the registry and are taken from the settings file only while
 * the registry lacks their section; filters, checksum kind and recovery amount come from the file
 * on each load. One table, kPreferences, drives both reading and writing, so the two cover the
 * same fields.
 */
#include "program/settings_store.h"

#include "engine/recovery/recovery_format.h"

#include <cctype>
#include <type_traits>

#include "platform/integer_text.h"
#include "program/settings_file.h"

namespace corvelle::program {
namespace {

std::string SectionPath(const std::string& section) {
  return std::string(kProgramKey) + "\\" + section;
}

// Each value goes into `s` as soon as it is read.
void ReadPreferences(const TSettingsStore& store, TSettings& s) {
  for (const TPreference& preference : kPreferences) ReadPreference(store, preference, s);
}

void WritePreferences(TSettingsStore& store, const TSettings& s) {
  for (const TPreference& preference : kPreferences) WritePreference(store, preference, s);
}

}  // namespace

void ReadPreference(const TSettingsStore& store, const TPreference& preference,
                    TSettings& settings) {
  // A default-built TSettings supplies the fallbacks, so a value missing from the store sets the
  // field to its default, not to what `settings` held before.
  static const TSettings kDefaults;
  std::visit(
      [&](auto member) {
        // The preference holds a pointer to a member of TSettings, and that member's type selects
        // boolean or integer access at compile time. A member of another type would land in the
        // integer branch.
        if constexpr (std::is_same_v<decltype(member), bool TSettings::*>)
          settings.*member = store.ReadBool(kSettingsSection, preference.key, kDefaults.*member);
        else
          settings.*member = store.ReadInteger(kSettingsSection, preference.key, kDefaults.*member);
      },
      preference.value);
}

void WritePreference(TSettingsStore& store, const TPreference& preference,
                     const TSettings& settings) {
  std::visit(
      [&](auto member) {
        if constexpr (std::is_same_v<decltype(member), bool TSettings::*>)
          store.WriteBool(kSettingsSection, preference.key, settings.*member);
        else
          store.WriteInteger(kSettingsSection, preference.key, settings.*member);
      },
      preference.value);
}

TSettings& Settings() {
  static TSettings settings;
  return settings;
}

engine::TChecksumKind& ChecksumSetting() {
  // The same kind that TFileSettings::Checksum falls back to; keep the two in step, or the value
  // before loading differs from the one for a file that names none.
  static engine::TChecksumKind kind = engine::TChecksumKind::Xxh128;
  return kind;
}

engine::TRecoveryAmount& RecoverySetting() {
  static engine::TRecoveryAmount amount;
  return amount;
}

std::string& FilterString() {
  static std::string filters;
  return filters;
}

std::string SettingsFilePath() { return UserSettingsFilePath(); }

void LoadSettings(const std::string& settingsFile) {
  TRegistrySettings registry;
  const TFileSettings file(settingsFile);
  // The test is for the section, not the program's key: building `registry` has just created that
  // key, so it exists even on a first run.
  if (registry.HasSection(kSettingsSection)) {
    ReadPreferences(registry, Settings());
  } else {
    // First run on this account: the file's values become the registry's,
    // and from then on only the registry is read.
    ReadPreferences(file, Settings());
    // Writing creates the section, which makes the next load take the other branch. Fields the
    // file lacked are stored too, with their defaults.
    WritePreferences(registry, Settings());
  }
  // These three are read in both branches because they are not copied to the registry; an edit to
  // the file takes effect at the next load.
  FilterString() = file.Filters();
  ChecksumSetting() = file.Checksum();
  RecoverySetting() = file.Recovery();
}

TRegistrySettings::TRegistrySettings()
    : key_(platform::CreateKey(platform::Hive::CurrentUser, kProgramKey)) {}

bool TRegistrySettings::HasSection(const std::string& section) const {
  return key_.HasSubKey(section);
}

std::int32_t TRegistrySettings::ReadInteger(const std::string& section, const std::string& key,
                                            std::int32_t fallback) const {
  // Opens the key without creating it. A read that created the section would make HasSection true
  // and so keep the file's preferences from being taken over on a first run.
  const auto sub = platform::OpenKey(platform::Hive::CurrentUser, SectionPath(section));
  if (!sub) return fallback;
  const auto text = sub->ReadString(key);
  return text ? platform::IntegerOr(*text, fallback) : fallback;
}

void TRegistrySettings::WriteInteger(const std::string& section, const std::string& key,
                                     std::int32_t value) {
  // CreateKey rather than OpenKey, since on a first run the section does not exist yet.
  platform::CreateKey(platform::Hive::CurrentUser, SectionPath(section))
      .WriteString(key, std::to_string(value));
}

std::int32_t TFileSettings::ReadInteger(const std::string& section, const std::string& key,
                                        std::int32_t fallback) const {
  return file_.ReadInteger(section, key, fallback);
}

void TFileSettings::WriteInteger(const std::string& section, const std::string& key,
                                 std::int32_t value) {
  file_.WriteInteger(section, key, value);
}

std::string TFileSettings::Filters() const {
  // Every line counts with its own mask, even when two lines share a name; a
  // name without a value stands for every file.
  std::string filters;
  for (const auto& entry : file_.SectionEntries(kFiltersSection))
    filters += entry.value.value_or("*.*") + "|";
  return filters;
}

engine::TChecksumKind TFileSettings::Checksum() const {
  std::string text = file_.ReadString(kOptionsSection, kChecksum, "");
  // Lower case makes the setting's spelling independent of case. The cast to unsigned char is
  // needed because std::tolower is undefined for negative values other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return engine::ChecksumKindFor(text).value_or(engine::TChecksumKind::Xxh128);
}

engine::TRecoveryAmount TFileSettings::Recovery() const {
  const std::string text = file_.ReadString(kOptionsSection, kRecovery, "");
  // Text that does not parse gives the default amount, and the user is not told.
  return engine::ParseRecoveryAmount(text).value_or(engine::TRecoveryAmount{});
}

// Changes the file alone; RecoverySetting() keeps its old value until the caller sets it or
// LoadSettings runs again.
void TFileSettings::SetRecovery(const engine::TRecoveryAmount& amount) {
  file_.WriteString(kOptionsSection, kRecovery, engine::RecoveryAmountText(amount));
}

}  // namespace corvelle::program
