/*
 * Creates a uniquely named folder and removes its tree on destruction, with path_ set only on
 * success so a failed Make leaves nothing to delete.
 */
#include "engine/recovery/scratch_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace corvelle::engine {

TScratchFolder::~TScratchFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Failures land in the error code instead of being thrown out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

bool TScratchFolder::Make(const std::string& base, std::string_view what) {
  std::string pattern =
      platform::WithTrailingSeparator(base) + ".corvelle-" + std::string(what) + "-XXXXXX";
  // mkdtemp overwrites the six X's in pattern itself, so path_ is taken afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  path_ = pattern;
  return true;
}

std::string TScratchFolder::PathOf(std::string_view name) const {
  return platform::WithTrailingSeparator(path_) + std::string(name);
}

std::string ScratchBase() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  // A TMPDIR that is not a directory gives an error, hence the fallback.
  return error ? std::string("/tmp") : base.string();
}

}  // namespace corvelle::engine
