#pragma once
// A hidden folder of a job's own, gone with everything in it when the job
// lets it go.
#include <string>
#include <string_view>

namespace corvelle::engine {

class TScratchFolder {
 public:
  TScratchFolder() = default;
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  // Makes ".corvelle-<what>-XXXXXX" in `base` (which must exist); false with
  // errno set when it cannot be made.
  bool Make(const std::string& base, std::string_view what);
  // "" until made.
  const std::string& Path() const { return path_; }
  // The path of `name` in the folder.
  std::string PathOf(std::string_view name) const;

 private:
  std::string path_;
};

// Where a job keeps what it needs beside removable media: the temporary
// directory ($TMPDIR, else /tmp).
std::string ScratchBase();

}  // namespace corvelle::engine
