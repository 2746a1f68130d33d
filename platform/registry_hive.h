#pragma once
// One hive in memory and its REGEDIT4 text form. Internal to the registry
// layer; registry.h is the interface.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace corvelle::platform::registry_detail {

// A key path without leading or trailing "\" ("" for the root), or nullopt
// when it has an empty element or a character the file cannot hold.
std::optional<std::string> CleanKeyPath(std::string_view path);

class HiveData {
 public:
  // Reads a hive file's text. Throws ERegistryError naming `file` (and the
  // line) when the text is not a valid hive of that root.
  static HiveData Parse(std::string_view text, Hive hive, const std::string& file);
  std::string Format(Hive hive) const;

  // A key exists when it is listed or a listed key lies below it.
  bool KeyExists(std::string_view path) const;
  // Lists the key and any missing parents; true when something was added.
  bool AddKey(std::string_view path);
  const RegistryValue* FindValue(std::string_view path, std::string_view name) const;
  // Sets a value, listing its key when needed; true when anything changed.
  bool SetValue(std::string_view path, std::string_view name, const RegistryValue& value);

 private:
  struct Key {
    std::string path;
    std::vector<std::pair<std::string, RegistryValue>> values;  // in file order
  };
  Key* FindKey(std::string_view path);
  const Key* FindKey(std::string_view path) const;

  std::vector<Key> keys_;  // in file order
};

}  // namespace corvelle::platform::registry_detail
