#pragma once
// Profile ("ini") files with the rules of the system the program was designed
// against: "[Name]" opens a section, "key=value" lines follow; section and key
// names match without regard to letter case; blanks around names and values
// are ignored, and a value in matching quotes loses them. A line of a
// section without "=" is a name without a value: it is listed, and reading it
// gives nothing. The first section and the first key of a name count. Lines
// starting with ";" are comments.
//
// Every call reads the file afresh; a missing or unreadable file reads as
// empty. A write changes or adds one line and keeps every other line as it
// stands (comments, unknown sections, line endings), and replaces the file
// atomically under an advisory lock.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.h"

namespace corvelle::platform {

class EProfileError : public Exception {
 public:
  using Exception::Exception;
};

struct ProfileEntry {
  std::string key;
  std::optional<std::string> value;  // nullopt for a line without "="
};

class ProfileFile {
 public:
  explicit ProfileFile(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // The value, or nullopt when the section or the key is missing.
  std::optional<std::string> Read(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // The value read by ParseInteger (integer_text.h); the fallback when the
  // value is missing or does not parse completely.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t fallback) const;
  // The section's lines, in file order (duplicate keys included).
  std::vector<ProfileEntry> SectionEntries(const std::string& section) const;

  // Throw EProfileError "Unable to write to <full path>" when the file cannot
  // be written, or when a name or value could not be read back as written
  // (a control character such as a line break, "=" in a key, "]" in a
  // section name, an empty name).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // Decimal text.
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

 private:
  std::string path_;
};

}  // namespace corvelle::platform
