#include "program/file_association.h"

#include "platform/desktop_defaults.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace corvelle::program {
namespace {

using platform::Hive;

// A missing default value reads as the empty text.
std::string DefaultValue(const platform::RegistryKey& key) {
  return key.ReadString("").value_or("");
}

// True when the key exists and its default value is exactly `expected`.
bool KeyHolds(const std::string& path, std::string_view expected) {
  const auto key = platform::OpenKey(Hive::ClassesRoot, path);
  return key && DefaultValue(*key) == expected;
}

void Ensure(const std::string& path, std::string_view value) {
  auto key = platform::OpenKey(Hive::ClassesRoot, path);
  if (!key) key = platform::CreateKey(Hive::ClassesRoot, path);
  if (DefaultValue(*key) != value) key->WriteString("", std::string(value));
}

}  // namespace

std::string OpenCommand() { return platform::ExecutablePath() + " %1"; }

void IsFileHandler(const std::string& extension, bool& defVolHandler) {
  if (!KeyHolds("." + extension, kFileTypeName) ||
      !KeyHolds(std::string(kOpenCommandKey), OpenCommand()))
    defVolHandler = false;
}

void MakeDefHandler(const std::string& extension) {
  Ensure("." + extension, kFileTypeName);
  Ensure(std::string(kFileTypeName), kFileTypeDescription);
  Ensure(std::string(kOpenCommandKey), OpenCommand());
}

bool MakeDesktopDefault() {
  // Only where a desktop could start the program from its entry.
  if (!platform::DesktopEntryInstalled(kDesktopEntryId)) return false;
  platform::MakeUserDefaultApplication(kVolumeMimeType, kDesktopEntryId);
  return true;
}

}  // namespace corvelle::program
