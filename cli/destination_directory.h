#pragma once
// A restore's DESTDIR that does not exist is made, with its missing parents,
// as mkdir -p makes it. A restore that does not complete takes back what it
// made, as far as it is still empty.
#include <string>
#include <vector>

namespace corvelle::cli {

class TDestinationDirectory {
 public:
  // Makes `path` where it is missing; throws EBadInput naming the directory
  // and the system's reason when it cannot be made (a file in the way, no
  // permission).
  explicit TDestinationDirectory(const std::string& path);
  // Keeps what was made.
  void Keep() { made_.clear(); }
  // Removes the directories it made that are still empty, deepest first.
  ~TDestinationDirectory();
  TDestinationDirectory(const TDestinationDirectory&) = delete;
  TDestinationDirectory& operator=(const TDestinationDirectory&) = delete;

 private:
  void RemoveEmpty();

  std::vector<std::string> made_;  // outermost first
};

}  // namespace corvelle::cli
