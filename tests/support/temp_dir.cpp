/*
 * Gives tests a directory of their own and helpers to fill, read, list and damage files. Failures
 * to create, open or write are thrown as exceptions, so a broken setup stops the test at once.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace corvelle::test {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "corvelle-test-XXXXXX").string();
  // mkdtemp replaces the X's inside templ itself, so path_ can be taken from it only afterwards.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // Errors go into ec because a destructor must not throw. The owner's rights are added first,
  // since a test may have taken them from the directory, which would block the removal.
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::vector<char> PatternBytes(std::size_t count, unsigned seed) {
  std::vector<char> bytes(count);
  unsigned state = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a short period, so the byte comes from higher
    // up.
    bytes[i] = static_cast<char>(state >> 16);
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, std::vector<char>(text.begin(), text.end()));
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
  const auto bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> FileNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

void FlipByteFromEnd(const std::string& path, std::int64_t fromEnd) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(-fromEnd, std::ios::end);
  const char c = static_cast<char>(file.get());
  // Reading moved the position one byte on, and a file stream needs a seek between reading and
  // writing. A fromEnd of 1 changes the last byte; one larger than the file fails the first seek
  // and ends in the exception.
  file.seekp(-fromEnd, std::ios::end);
  file.put(static_cast<char>(c ^ 0x01));
  if (!file) throw std::runtime_error("cannot change " + path);
}

}  // namespace corvelle::test
