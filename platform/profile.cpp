/*
 * Reads and writes settings files made of "[section]" headers and "key=value" lines. Each
 * ProfileFile call loads the file afresh into a ProfileText, which finds the section and walks its
 * entries. A write checks the names, resolves links and takes the lock before it reads, then
 * changes one line and replaces the file. Reading under the lock matters: a text read earlier
 * could lack what another holder of the lock has just written, and replacing the file would drop
 * it.
 */
#include "platform/profile.h"

#include <filesystem>
#include <string_view>

#include "platform/file_replace.h"
#include "platform/integer_text.h"
#include "platform/name_text.h"

namespace corvelle::platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file as lines, each classified, so that one line can change while
// every other line is written back byte for byte.
class ProfileText {
 public:
  explicit ProfileText(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
      bom_ = true;
      text.remove_prefix(kByteOrderMark.size());
    }
    // The first line break sets the style that Text() puts after each line; a text without any
    // gets "\n".
    const size_t firstBreak = text.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r')
      newline_ = "\r\n";
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      // The carriage return is dropped here so that it never becomes part of a value; Text() adds
      // it back through newline_.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.emplace_back(line);
    }
  }

  std::string Text() const {
    std::string out = bom_ ? std::string(kByteOrderMark) : "";
    for (const auto& line : lines_) out += line + newline_;
    return out;
  }

  // Line index of the first section of that name, or -1.
  long FindSection(std::string_view section) const {
    // When a section name appears twice, the first one is used, and entries under the second are
    // not reached.
    for (size_t i = 0; i < lines_.size(); ++i)
      if (auto name = SectionName(lines_[i]); name && SameName(*name, section))
        return static_cast<long>(i);
    return -1;
  }

  // Calls visit(index, key, value) for each entry of the section at `header`
  // until visit returns false; the value is nullopt for a line without "=".
  template <typename Visit>
  void ForEachEntry(long header, Visit visit) const {
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
      if (SectionName(lines_[i])) return;
      const std::string_view line = TrimBlanks(lines_[i]);
      if (line.empty() || line.front() == ';') continue;
      const size_t eq = line.find('=');
      // Without "=", eq is npos and substr takes the whole line as the key.
      const std::string_view key = TrimBlanks(line.substr(0, eq));
      if (key.empty()) continue;
      std::optional<std::string_view> value;
      if (eq != std::string_view::npos) value = Unquote(TrimBlanks(line.substr(eq + 1)));
      // The key and value are views into lines_, so a visitor must copy what it keeps and must not
      // use them after changing that line.
      if (!visit(i, key, value)) return;
    }
  }

  std::optional<std::string> Read(std::string_view section, std::string_view key) const {
    const long header = FindSection(section);
    if (header < 0) return std::nullopt;
    std::optional<std::string> found;
    ForEachEntry(header, [&](size_t, std::string_view k, std::optional<std::string_view> v) {
      if (!SameName(k, key)) return true;
      if (v) found = std::string(*v);
      return false;  // the first line of the name counts, with a value or without
    });
    return found;
  }

  void Write(std::string_view section, std::string_view key, std::string_view value) {
    const long header = FindSection(section);
    if (header < 0) {
      lines_.push_back("[" + std::string(section) + "]");
      lines_.push_back(std::string(key) + "=" + std::string(value));
      return;
    }
    // A new entry goes right below the section's last entry, or below the header when there is
    // none. For "[A]", "x=1", "", "[B]", insertAt ends as 2, so the blank line still parts the
    // sections.
    size_t insertAt = static_cast<size_t>(header) + 1;
    bool replaced = false;
    ForEachEntry(header, [&](size_t i, std::string_view k, std::optional<std::string_view>) {
      insertAt = i + 1;
      if (!SameName(k, key)) return true;
      // k points into the line being replaced. The new text is built in full before the
      // assignment, and returning false ends the walk before the old views are used again.
      lines_[i] = std::string(k) + "=" + std::string(value);  // keeps the stored spelling
      replaced = true;
      return false;
    });
    if (!replaced)
      lines_.insert(lines_.begin() + static_cast<long>(insertAt),
                    std::string(key) + "=" + std::string(value));
  }

 private:
  static std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    // Text after the bracket is ignored, so "[ Main ] x" is named "Main"; without a closing
    // bracket the rest of the line is the name.
    const size_t close = line.find(']');
    return TrimBlanks(
        line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
  }

  static std::string_view Unquote(std::string_view v) {
    // The length test keeps a lone quote from serving as both ends. One matching pair is removed,
    // so inner quotes stay.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      return v.substr(1, v.size() - 2);
    return v;
  }

  bool bom_ = false;
  std::string newline_ = "\n";
  std::vector<std::string> lines_;
};

ProfileText ReadProfile(const std::string& path) {
  std::error_code error;
  // A file that cannot be read counts as an empty profile here, so lookups end in their fallbacks
  // instead of an error.
  return ProfileText(ReadWholeFile(path, error).value_or(""));
}

}  // namespace

std::optional<std::string> ProfileFile::Read(const std::string& section,
                                             const std::string& key) const {
  return ReadProfile(path_).Read(section, key);
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& fallback) const {
  return Read(section, key).value_or(fallback);
}

std::int32_t ProfileFile::ReadInteger(const std::string& section, const std::string& key,
                                      std::int32_t fallback) const {
  const auto text = Read(section, key);
  // The fallback serves three cases: no such key, a key without "=", and a value that is not a
  // number.
  return text ? IntegerOr(*text, fallback) : fallback;
}

std::vector<ProfileEntry> ProfileFile::SectionEntries(const std::string& section) const {
  const ProfileText text = ReadProfile(path_);
  std::vector<ProfileEntry> entries;
  if (const long header = text.FindSection(section); header >= 0)
    text.ForEachEntry(header, [&](size_t, std::string_view k, std::optional<std::string_view> v) {
      // Repeated keys are all listed in file order, unlike Read, which stops at the first.
      entries.push_back({std::string(k), v ? std::optional<std::string>(*v) : std::nullopt});
      return true;
    });
  return entries;
}

void ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  std::error_code error;
  const std::string fullPath = std::filesystem::absolute(path_, error).string();
  const auto fail = [&] { throw EProfileError("Unable to write to " + fullPath); };

  const std::string_view s = TrimBlanks(section), k = TrimBlanks(key);
  // These names would not read back as written: "]" ends a section name early, "=" splits a key,
  // and a leading ";" or "[" turns the entry into a comment or a header. A line break would split
  // one entry into two lines.
  if (s.empty() || k.empty() || HasControlCharacter(section) || HasControlCharacter(key) ||
      HasControlCharacter(value) || s.find(']') != std::string_view::npos ||
      k.find('=') != std::string_view::npos || k.front() == ';' || k.front() == '[')
    fail();

  // The lock, the read and the replacement must all use this one path; otherwise the lock would
  // guard a different name than the one written.
  const std::string target = ResolveLinks(fullPath);
  const FileLock lock(target);
  if (lock.Error()) fail();
  // An existing file that cannot be read is never replaced by a fresh one.
  const auto old = ReadWholeFile(target, error);
  if (error) fail();
  ProfileText text(old.value_or(""));
  text.Write(s, k, value);
  if (ReplaceFileContents(target, text.Text())) fail();
}

void ProfileFile::WriteInteger(const std::string& section, const std::string& key,
                               std::int32_t value) {
  // The decimal text, with its minus sign, reads back through ReadInteger as the same number over
  // the whole 32-bit range.
  WriteString(section, key, std::to_string(value));
}

}  // namespace corvelle::platform
