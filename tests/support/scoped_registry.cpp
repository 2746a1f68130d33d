/*
 * Swaps environment variables for the lifetime of an object: the constructor saves the old value
 * before it writes the new one, and the destructor writes the saved one back.
 */
#include "tests/support/scoped_registry.h"

#include <cstdlib>

namespace corvelle::test {
namespace {

void Set(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Without an old value old_ stays empty, which makes the destructor unset the variable.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  Set(name_, value);
}

ScopedEnv::~ScopedEnv() { Set(name_, old_); }

ScopedRegistry::ScopedRegistry()
    : env_("CORVELLE_REGISTRY_DIR", dir_.File("registry")),
      config_("XDG_CONFIG_HOME", dir_.File("config")),
      dataHome_("XDG_DATA_HOME", dir_.File("data")),
      dataDirs_("XDG_DATA_DIRS", dir_.File("system-data")) {}

}  // namespace corvelle::test
