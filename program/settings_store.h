#pragma once
// The program's preferences and file masks: the one owner of the program-wide
// values, and the two stores they are kept in.
//
// Stores. The preferences live in the registry under HKEY_CURRENT_USER
// "Software\Thrandor\Corvelle", one subkey per section (the preferences are
// in "Settings"), every value a string: an integer as its decimal text, a
// Boolean as "0" or "1". The settings file "Corvelle.dat", the user's
// copy of the one shipped with the programs (settings_file.h), holds the same keys in its
// [Settings] section (first-run defaults) and the file masks in [Filters].
//
// Reading and writing, the same on either store (TSettingsStore):
//   ReadInteger(section, key, fallback): the fallback when the section or the
//     key is missing or the text does not parse (integer_text.h for the
//     forms accepted); ReadBool: ReadInteger(.., fallback ? 1 : 0) != 0.
//   WriteInteger(section, key, value) writes decimal text; WriteBool writes
//     "1" or "0". In the registry the section's subkey is created when
//     missing.
// Errors, each a corvelle::Exception with the text the program shows:
//   registry value that is not a string  ERegistryError "Invalid data type for '<key>'"
//   section subkey cannot be created     ERegistryError "Failed to create key \<path>"
//   registry value cannot be stored      ERegistryError "Failed to set data for '<key>'"
//   settings file cannot be written      EProfileError  "Unable to write to <full path>"
//
// Example, the preferences dialog's Save:
//   TRegistrySettings registry;                 // opens, creating if needed
//   registry.WriteInteger(kSettingsSection, kMethod, Settings().Method);
//   TFileSettings file;                         // the user's settings file
//   file.WriteBool(kSettingsSection, kRestore, Settings().Restore);
#include <cstdint>
#include <string>
#include <variant>

#include "engine/checksum_kind.h"
#include "engine/recovery/recovery_amount.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace corvelle::program {

struct TSettings {
  bool Sound = false;
  std::int32_t Method = 0, Size = 0, Mode = 0, Type = 0, Bytes = 0;
  bool Restore = false, Handler = true;
  bool operator==(const TSettings&) const = default;
};

// The program-wide values, filled by LoadSettings.
TSettings& Settings();
// The [Options] Checksum setting, read by LoadSettings; XXH3-128 when it is
// missing or names no checksum.
engine::TChecksumKind& ChecksumSetting();
// The [Options] Recovery setting: the recovery volumes a split from the
// window writes, a count or a percentage ("2", "10%"); none when missing or
// neither. Settings > Recovery Volumes changes it and writes it back.
engine::TRecoveryAmount& RecoverySetting();
// Each mask of the settings file's [Filters] section followed by "|", in file
// order: "*.vol|*.*|"; "" for an empty or missing section.
std::string& FilterString();

inline constexpr char kProgramKey[] = "Software\\Thrandor\\Corvelle";
inline constexpr char kSettingsFileName[] = "Corvelle.dat";
inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kFiltersSection[] = "Filters";
// The checksum list a split writes: [Options] Checksum=xxh128|sha256|none in
// the settings file only (the Preferences dialog does not show it).
inline constexpr char kOptionsSection[] = "Options";
inline constexpr char kChecksum[] = "Checksum";
inline constexpr char kRecovery[] = "Recovery";
// The preferences' keys, the same in both stores.
inline constexpr char kSound[] = "Sound", kMethod[] = "Method", kSize[] = "Size", kMode[] = "Mode",
                      kType[] = "Type", kBytes[] = "Bytes", kRestore[] = "Restore",
                      kHandler[] = "Handler";

// One preference: its key, where it is kept in TSettings (whose member
// initialisers are the defaults), and whether the preferences dialog's Save
// writes it.
struct TPreference {
  const char* key;
  std::variant<bool TSettings::*, std::int32_t TSettings::*> value;
  bool savedByPreferencesDialog;
};

// The eight preferences, in the order they are read and written.
inline constexpr TPreference kPreferences[] = {
    {kSound, &TSettings::Sound, false},    {kMethod, &TSettings::Method, true},
    {kSize, &TSettings::Size, true},       {kMode, &TSettings::Mode, true},
    {kType, &TSettings::Type, true},       {kBytes, &TSettings::Bytes, true},
    {kRestore, &TSettings::Restore, true}, {kHandler, &TSettings::Handler, false},
};

// The settings file the program reads and writes: the user's copy
// (settings_file.h).
std::string SettingsFilePath();

// Reads the preferences once at start-up, in this order:
//  1. opens, creating if needed, the program's registry key;
//  2. if it has the subkey "Settings", reads the eight preferences from it
//     (Sound, Method, Size, Mode, Type, Bytes, Restore, Handler);
//  3. otherwise (first run on this account) reads them from the settings
//     file's [Settings] section and writes all eight into the registry;
//  4. rebuilds FilterString() from the settings file's [Filters] section;
//  5. reads ChecksumSetting() from the settings file's [Options] section.
// A missing settings file reads as empty. Each preference is stored in
// Settings() as it is read, so an error part-way leaves the earlier ones set;
// the errors are those listed above.
void LoadSettings(const std::string& settingsFile = SettingsFilePath());

class TSettingsStore;

// Reads one preference from the store's [Settings] section into `settings`,
// with its default; writes one from `settings` (a Boolean as "0" or "1").
void ReadPreference(const TSettingsStore& store, const TPreference& preference,
                    TSettings& settings);
void WritePreference(TSettingsStore& store, const TPreference& preference,
                     const TSettings& settings);

class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;
  virtual std::int32_t ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t fallback) const = 0;
  virtual void WriteInteger(const std::string& section, const std::string& key,
                            std::int32_t value) = 0;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
  }
  void WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteInteger(section, key, value ? 1 : 0);
  }
};

// The program's registry key. Holds no file open between calls.
class TRegistrySettings final : public TSettingsStore {
 public:
  // Opens HKEY_CURRENT_USER "Software\Thrandor\Corvelle", creating it if
  // needed ("Failed to create key \Software\Thrandor\Corvelle").
  TRegistrySettings();
  bool HasSection(const std::string& section) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t fallback) const override;
  void WriteInteger(const std::string& section, const std::string& key,
                    std::int32_t value) override;

 private:
  platform::RegistryKey key_;
};

// A settings file; by default the user's own.
class TFileSettings final : public TSettingsStore {
 public:
  explicit TFileSettings(std::string path = SettingsFilePath()) : file_(std::move(path)) {}
  const std::string& Path() const { return file_.Path(); }
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t fallback) const override;
  void WriteInteger(const std::string& section, const std::string& key,
                    std::int32_t value) override;
  // The filter string its [Filters] section gives.
  std::string Filters() const;
  // Its [Options] Checksum value; XXH3-128 when missing or unknown.
  engine::TChecksumKind Checksum() const;
  // Its [Options] Recovery value; none when missing or unreadable.
  engine::TRecoveryAmount Recovery() const;
  void SetRecovery(const engine::TRecoveryAmount& amount);

 private:
  platform::ProfileFile file_;
};

}  // namespace corvelle::program
