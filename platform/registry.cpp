/*
 * Opens keys and reads and writes their values by loading a hive's whole text file for each call,
 * so a key object carries just a hive, a file name and a path and never a cached copy. Reads go
 * through LoadHive; changes go through ModifyHive, which locks, reloads, edits and rewrites in
 * that order. OpenKey and CreateKey clean the path first, and later calls on the key rely on that
 * cleaned form.
 */
#include "platform/registry.h"

#include <cstdlib>
#include <filesystem>

#include "platform/file_replace.h"
#include "platform/name_text.h"
#include "platform/registry_hive.h"
#include "platform/user_dirs.h"

namespace corvelle::platform {
namespace {

using registry_detail::CleanKeyPath;
using registry_detail::HiveData;

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The hive as it stands on disk; a missing file is an empty hive.
HiveData LoadHive(Hive hive, const std::string& file) {
  std::error_code error;
  const auto text = ReadWholeFile(file, error);
  // Throwing here keeps an unreadable hive from passing as an empty one, which ModifyHive would
  // then write back over the real contents.
  if (error) throw ERegistryError("Cannot read registry file " + file + ": " + error.message());
  return text ? HiveData::Parse(*text, hive, file) : HiveData{};
}

// Re-reads the hive under its lock, lets `change` edit it and writes it back
// when the edit changed anything. False when the change could not be stored;
// a hive that does not parse throws instead and is left as it is.
template <typename Change>
bool ModifyHive(Hive hive, const std::string& file, Change change) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
  if (error) return false;
  // One resolved path serves the lock, the read and the replacement, so all three act on the same
  // file even when the hive's name is a link.
  const std::string target = ResolveLinks(file);
  const FileLock lock(target);
  if (lock.Error()) return false;
  // Loaded only once the lock is held, and the lock lives until return; an edit based on an
  // earlier read could undo another writer's change.
  HiveData data = LoadHive(hive, target);
  if (!change(data)) return true;
  return !ReplaceFileContents(target, data.Format(hive));
}

}  // namespace

std::string HiveRootName(Hive hive) {
  return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_CLASSES_ROOT";
}

std::string RegistryDirectory() {
  if (std::string dir = EnvOrEmpty("CORVELLE_REGISTRY_DIR"); !dir.empty()) return dir;
  return UserConfigHome() + "/corvelle/registry";
}

std::string HiveFilePath(Hive hive) {
  return RegistryDirectory() + "/" + HiveRootName(hive) + ".reg";
}

// The makers fill only the fields of their type and leave the others at their defaults, so that
// the memberwise == finds two equal values equal.
RegistryValue RegistryValue::String(std::string text) {
  RegistryValue v;
  v.type = RegistryType::String;
  v.text = std::move(text);
  return v;
}

RegistryValue RegistryValue::Dword(std::uint32_t value) {
  RegistryValue v;
  v.type = RegistryType::Dword;
  v.dword = value;
  return v;
}

RegistryValue RegistryValue::Binary(std::vector<std::uint8_t> bytes, std::uint32_t kind) {
  RegistryValue v;
  v.type = RegistryType::Binary;
  v.bytes = std::move(bytes);
  v.binaryKind = kind;
  return v;
}

std::optional<RegistryValue> RegistryKey::ReadValue(const std::string& name) const {
  const HiveData data = LoadHive(hive_, ResolveLinks(file_));
  const RegistryValue* value = data.FindValue(path_, name);
  if (!value) return std::nullopt;
  return *value;
}

std::optional<std::string> RegistryKey::ReadString(const std::string& name) const {
  auto value = ReadValue(name);
  if (!value) return std::nullopt;
  if (value->type == RegistryType::String) return std::move(value->text);
  // A string to be expanded ("hex(2):") is text as well, stored with its
  // terminating zero.
  if (value->type == RegistryType::Binary && value->binaryKind == kExpandStringKind) {
    auto& bytes = value->bytes;
    if (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    return std::string(bytes.begin(), bytes.end());
  }
  throw ERegistryError("Invalid data type for '" + name + "'");
}

void RegistryKey::WriteString(const std::string& name, const std::string& value) {
  WriteValue(name, RegistryValue::String(value));
}

void RegistryKey::WriteValue(const std::string& name, const RegistryValue& value) {
  // A name with a control character is refused before the file is touched, because names are
  // written only as quoted text; a value may hold one, as it can be written as hex.
  const bool stored = !HasControlCharacter(name) && ModifyHive(hive_, file_, [&](HiveData& data) {
    return data.SetValue(path_, name, value);
  });
  if (!stored) throw ERegistryError("Failed to set data for '" + name + "'");
}

bool RegistryKey::HasSubKey(const std::string& name) const {
  const auto sub = CleanKeyPath(name);
  // Only a single path element will do: "A" and "\A" pass, "A\B" and "" give false.
  if (!sub || sub->empty() || sub->find('\\') != std::string::npos) return false;
  return LoadHive(hive_, ResolveLinks(file_)).KeyExists(path_.empty() ? *sub : path_ + "\\" + *sub);
}

std::optional<RegistryKey> OpenKey(Hive hive, const std::string& path) {
  const auto clean = CleanKeyPath(path);
  if (!clean) return std::nullopt;
  std::string file = HiveFilePath(hive);
  if (!LoadHive(hive, ResolveLinks(file)).KeyExists(*clean)) return std::nullopt;
  return RegistryKey(hive, std::move(file), *clean);
}

RegistryKey CreateKey(Hive hive, const std::string& path) {
  const auto clean = CleanKeyPath(path);
  std::string file = HiveFilePath(hive);
  // An existing key opens without touching the file.
  if (clean && LoadHive(hive, ResolveLinks(file)).KeyExists(*clean))
    return RegistryKey(hive, std::move(file), *clean);
  // If another program adds the key after the check above, AddKey returns false and ModifyHive
  // still reports success.
  if (!clean || !ModifyHive(hive, file, [&](HiveData& data) { return data.AddKey(*clean); }))
    throw ERegistryError("Failed to create key \\" + (clean ? *clean : path));
  return RegistryKey(hive, std::move(file), *clean);
}

}  // namespace corvelle::platform
