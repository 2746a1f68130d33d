#pragma once
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace corvelle::test {

// Sets an environment variable (or unsets it, for nullopt) and restores the
// old state when the object goes away.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A private, empty registry for one test: CORVELLE_REGISTRY_DIR points into
// a temporary directory while the object lives. The user's freedesktop
// directories (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_DATA_DIRS) point there
// too, all empty, so that no test reads or writes the real account's.
class ScopedRegistry {
 public:
  ScopedRegistry();
  // The directory that holds the hive files.
  std::string Dir() const { return dir_.File("registry"); }
  std::string ConfigHome() const { return dir_.File("config"); }
  std::string DataHome() const { return dir_.File("data"); }

 private:
  TempDir dir_;
  ScopedEnv env_, config_, dataHome_, dataDirs_;
};

}  // namespace corvelle::test
