/*
 * Creates the missing directories of a path and, on destruction, removes those it made that are
 * still empty. made_ lists only these, parents first, so directories that existed before are left
 * alone.
 */
#include "cli/destination_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "cli/error_line.h"
#include "cli/options.h"

namespace corvelle::cli {

TDestinationDirectory::TDestinationDirectory(const std::string& path) {
  // The missing part of the path, from the deepest existing directory on.
  std::vector<std::filesystem::path> missing;
  std::filesystem::path at = std::filesystem::path(path).lexically_normal();
  // "a/b/" has no file name; cut to "a/b", it is not listed twice.
  if (!at.has_filename()) at = at.parent_path();
  struct stat st {};
  while (!at.empty() && ::stat(at.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
    at = at.parent_path();
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) == 0) {
      made_.push_back(it->string());
    } else if (errno != EEXIST) {
      // Saved because rmdir may change errno. The cleanup is explicit since a throwing constructor
      // runs no destructor.
      const int error = errno;
      RemoveEmpty();
      throw EBadInput(WithReason("cannot create directory " + Quoted(it->string()), error));
    }
  }
}

TDestinationDirectory::~TDestinationDirectory() { RemoveEmpty(); }

void TDestinationDirectory::RemoveEmpty() {
  // Deepest first; once one stays, its parents cannot be empty.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it)
    if (::rmdir(it->c_str()) != 0) break;
  made_.clear();
}

}  // namespace corvelle::cli
