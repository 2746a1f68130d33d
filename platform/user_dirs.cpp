/*
 * Works out the base directories from the environment afresh at each call, treating an unset
 * variable like an empty one and falling back to fixed defaults.
 */
#include "platform/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace corvelle::platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string AbsoluteEnvOr(const char* name, const std::string& fallback) {
  const std::string value = Env(name);
  return !value.empty() && value.front() == '/' ? value : fallback;
}

}  // namespace

std::string HomeDirectory() {
  if (std::string home = Env("HOME"); !home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string UserConfigHome() {
  return AbsoluteEnvOr("XDG_CONFIG_HOME", HomeDirectory() + "/.config");
}

std::string UserDataHome() {
  return AbsoluteEnvOr("XDG_DATA_HOME", HomeDirectory() + "/.local/share");
}

// The entries keep their order in the variable. "/opt/share::data" gives just "/opt/share": the
// empty and the relative entry are dropped. A list with no absolute entry counts as unset and
// yields the two defaults.
std::vector<std::string> SystemDataDirs() {
  std::vector<std::string> dirs;
  std::istringstream list(Env("XDG_DATA_DIRS"));
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty() && dir.front() == '/') dirs.push_back(dir);
  if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
  return dirs;
}

}  // namespace corvelle::platform
