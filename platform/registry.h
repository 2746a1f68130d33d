#pragma once
// The registry the program was designed against, as a file-backed store of
// our own: one REGEDIT4-format text file per hive in RegistryDirectory().
// Key paths are written with "\" and taken from the hive's root
// ("Software\Thrandor\Corvelle", ".vol"); key and value names match without
// regard to letter case. The default (unnamed) value of a key has the name "".
//
// Every call reads the hive file afresh, so changes made by another running
// program are seen at once. Every change re-reads, edits and rewrites the
// file under an advisory lock and replaces it atomically, so concurrent
// writers keep each other's changes and a crash never leaves a torn hive.
// A hive file that exists but does not parse is reported (ERegistryError
// naming its path) and never rewritten.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace corvelle::platform {

class ERegistryError : public Exception {
 public:
  using Exception::Exception;
};

enum class Hive { CurrentUser, ClassesRoot };

// The root's name as the file writes it ("HKEY_CURRENT_USER").
std::string HiveRootName(Hive hive);

// $CORVELLE_REGISTRY_DIR, else $XDG_CONFIG_HOME/corvelle/registry, else
// ~/.config/corvelle/registry. Read at every call.
std::string RegistryDirectory();

// The hive's file: RegistryDirectory() + "/" + root name + ".reg".
std::string HiveFilePath(Hive hive);

enum class RegistryType { String, Dword, Binary };

// The system's type number of a string to be expanded, kept as Binary data.
inline constexpr std::uint32_t kExpandStringKind = 2;

struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::string text;                 // String
  std::uint32_t dword = 0;          // Dword
  std::vector<std::uint8_t> bytes;  // Binary
  // The system's type number for Binary data: 3 for plain binary; other
  // typed data ("hex(7):" and the like) is kept under its own number.
  std::uint32_t binaryKind = 3;

  static RegistryValue String(std::string text);
  static RegistryValue Dword(std::uint32_t value);
  static RegistryValue Binary(std::vector<std::uint8_t> bytes, std::uint32_t kind = 3);
  bool operator==(const RegistryValue&) const = default;
};

// An open key. It holds nothing open: closing is destruction.
class RegistryKey {
 public:
  // The key's path from the root, without a leading "\" ("" for the root).
  const std::string& Path() const { return path_; }

  // The value with its type; nullopt when the key has no such value.
  std::optional<RegistryValue> ReadValue(const std::string& name) const;
  // A string value (a plain string, or one to be expanded, which is returned
  // as stored); nullopt when missing. Throws ERegistryError
  // "Invalid data type for '<name>'" when the value is not text.
  std::optional<std::string> ReadString(const std::string& name) const;
  // Stores a string value, replacing any value of that name. Throws
  // ERegistryError "Failed to set data for '<name>'" when it cannot be stored.
  void WriteString(const std::string& name, const std::string& value);
  // Stores a value of any type; fails like WriteString.
  void WriteValue(const std::string& name, const RegistryValue& value);
  // True when the key has a direct subkey of that name.
  bool HasSubKey(const std::string& name) const;

 private:
  friend std::optional<RegistryKey> OpenKey(Hive, const std::string&);
  friend RegistryKey CreateKey(Hive, const std::string&);
  RegistryKey(Hive hive, std::string file, std::string path)
      : hive_(hive), file_(std::move(file)), path_(std::move(path)) {}

  Hive hive_;
  std::string file_;  // the hive file, fixed when the key is opened
  std::string path_;
};

// Opens an existing key, asking for full access. Never creates it: nullopt
// when the key does not exist or the path is not a valid key path.
std::optional<RegistryKey> OpenKey(Hive hive, const std::string& path);

// Opens the key, first creating it and any missing parents. Throws
// ERegistryError "Failed to create key \<path>" when it cannot be created.
RegistryKey CreateKey(Hive hive, const std::string& path);

}  // namespace corvelle::platform
