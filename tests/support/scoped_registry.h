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
// a temporary directory while the object lives.
class ScopedRegistry {
 public:
  ScopedRegistry();
  // The directory that holds the hive files.
  std::string Dir() const { return dir_.File("registry"); }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

}  // namespace corvelle::test
