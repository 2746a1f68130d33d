/*
 * Splits and joins paths purely as text, without asking the filesystem. FileNamePart and
 * DirectoryPrefix cut at the same separator, so prefix plus name gives back the whole path.
 */
#include "platform/paths.h"

namespace corvelle::platform {

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && path.back() == kPathSeparator;
}

std::string FileNamePart(std::string_view path) {
  const auto pos = path.rfind(kPathSeparator);
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string DirectoryPrefix(std::string_view path) {
  const auto pos = path.rfind(kPathSeparator);
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string DirectoryPart(std::string_view path) {
  const auto pos = path.rfind(kPathSeparator);
  if (pos == std::string_view::npos) return {};
  // Without this case "/x" would give "", the same answer as a path with no directory.
  if (pos == 0) return std::string(1, kPathSeparator);
  return std::string(path.substr(0, pos));
}

std::string ExtensionOf(std::string_view fileName) {
  // The last dot counts, as in StemOf: "a.tar.gz" splits into "a.tar" and ".gz", and ".profile" is
  // all extension with an empty stem.
  const auto pos = fileName.rfind('.');
  return pos == std::string_view::npos ? std::string() : std::string(fileName.substr(pos));
}

std::string StemOf(std::string_view fileName) {
  const auto pos = fileName.rfind('.');
  return std::string(pos == std::string_view::npos ? fileName : fileName.substr(0, pos));
}

std::string WithTrailingSeparator(std::string_view path) {
  std::string out(path);
  // An empty text becomes "/", which names the root.
  if (!EndsWithSeparator(out)) out.push_back(kPathSeparator);
  return out;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find(kPathSeparator) == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace corvelle::platform
