#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvelle::test {

// A fresh directory under the system's temp directory, removed with its
// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The directory as the program's directory texts are: with a trailing "/".
  std::string Dir() const { return path_.string() + "/"; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Bytes that differ from block to block, so that a misplaced block shows.
std::vector<char> PatternBytes(std::size_t count, unsigned seed = 1);
void WriteFile(const std::string& path, const std::vector<char>& bytes);
void WriteFile(const std::string& path, const std::string& text);
std::vector<char> ReadFile(const std::string& path);
std::string ReadText(const std::string& path);
// Flips the lowest bit of the byte `fromEnd` bytes before the file's end, as
// a disk or a copy damages one byte.
void FlipByteFromEnd(const std::string& path, std::int64_t fromEnd);
// The names of the regular files in a directory, sorted.
std::vector<std::string> FileNames(const std::filesystem::path& dir);

}  // namespace corvelle::test
