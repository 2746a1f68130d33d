#include "engine/checksum_list.h"

#include <algorithm>
#include <unordered_set>

#include "platform/paths.h"

namespace corvelle::engine {

const TChecksumEntry* TChecksumList::Find(std::string_view name) const {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const TChecksumEntry& e) { return e.name == name; });
  return it == entries.end() ? nullptr : &*it;
}

std::string ChecksumListPath(std::string_view outputPath, TChecksumKind kind) {
  const std::string name = platform::FileNamePart(outputPath);
  return platform::DirectoryPrefix(outputPath) + platform::StemOf(name) + ChecksumExtension(kind);
}

std::string ChecksumListPath(const TVolumeSetName& set, TMethod method, TChecksumKind kind) {
  // Volume names put their number mark where the output path's extension began.
  std::string base = set.stem;
  if (method == TMethod::SingleFile && base.ends_with("_#")) base.resize(base.size() - 2);
  return base + ChecksumExtension(kind);
}

bool CanListName(std::string_view name) {
  return platform::IsPlainFileName(name) && name.find_first_of("\n\r") == std::string_view::npos;
}

std::string FormatChecksumList(const TChecksumList& list) {
  std::string text;
  for (const TChecksumEntry& entry : list.entries) {
    const bool escape =
        list.kind == TChecksumKind::Sha256 && entry.name.find('\\') != std::string::npos;
    if (escape) text += '\\';
    text += entry.hex;
    text += "  ";
    for (char c : entry.name) {
      if (escape && c == '\\') text += '\\';
      text += c;
    }
    text += '\n';
  }
  return text;
}

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// sha256sum's escaped name: "\\" stands for "\"; "\n" and "\r" for line breaks,
// which no volume name holds.
std::optional<std::string> Unescape(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '\\') {
      out += name[i];
      continue;
    }
    if (i + 1 >= name.size() || name[i + 1] != '\\') return std::nullopt;
    out += '\\';
    ++i;
  }
  return out;
}

}  // namespace

TListParse ParseChecksumList(TChecksumKind kind, std::string_view text) {
  TListParse parse;
  const std::size_t hexLength = ChecksumHexLength(kind);
  if (hexLength == 0) {
    parse.problem = "no checksum kind";
    return parse;
  }
  TChecksumList list;
  list.kind = kind;
  std::unordered_set<std::string> names;
  std::size_t lineNumber = 0;
  std::size_t at = 0;
  const auto fail = [&](const std::string& why) {
    parse.problem = "line " + std::to_string(lineNumber) + " " + why;
    return parse;
  };
  while (at < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return fail("does not end with a line feed");
    std::string_view line = text.substr(at, end - at);
    at = end + 1;

    const bool escaped = kind == TChecksumKind::Sha256 && line.starts_with('\\');
    if (escaped) line.remove_prefix(1);
    if (line.size() < hexLength + 3) return fail("is not a checksum line");
    const std::string_view hex = line.substr(0, hexLength);
    if (!std::all_of(hex.begin(), hex.end(), IsHexDigit)) return fail("is not a checksum line");
    const std::string_view separator = line.substr(hexLength, 2);
    if (separator != "  " && separator != " *") return fail("is not a checksum line");
    const std::string_view rawName = line.substr(hexLength + 2);
    std::optional<std::string> name = escaped ? Unescape(rawName) : std::string(rawName);
    if (!name || !CanListName(*name) || std::any_of(name->begin(), name->end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x20;
        }))
      return fail("does not name a file in the list's folder");
    if (!names.insert(*name).second) return fail("names " + *name + " a second time");

    TChecksumEntry entry;
    entry.hex.resize(hex.size());
    std::transform(hex.begin(), hex.end(), entry.hex.begin(), [](char c) {
      return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    entry.name = std::move(*name);
    list.entries.push_back(std::move(entry));
  }
  if (list.entries.empty()) {
    parse.problem = "holds no checksum";
    return parse;
  }
  parse.list = std::move(list);
  return parse;
}

std::string TFoundList::FileName() const { return platform::FileNamePart(path); }

TFoundList ReadChecksumList(platform::FileSystem& fs, const std::string& path, TChecksumKind kind) {
  TFoundList found;
  found.path = path;
  if (!fs.FileExists(path)) return found;
  const std::string name = platform::FileNamePart(path);
  found.status = TListStatus::Unreadable;
  found.problem = "The checksum list " + name + " cannot be read.";
  std::unique_ptr<platform::File> file = fs.OpenRead(path);
  if (!file) return found;
  const std::int64_t size = file->Size();
  if (size < 0) return found;
  if (size > kMaxChecksumListBytes) {
    found.status = TListStatus::Damaged;
    found.problem = "The checksum list " + name + " is damaged: it is too large to be a list.";
    return found;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  std::int64_t got = 0;
  while (got < size) {
    const std::int64_t n = file->Read(text.data() + got, size - got);
    if (n <= 0) return found;
    got += n;
  }
  const TListParse parse = ParseChecksumList(kind, text);
  if (!parse.list) {
    found.status = TListStatus::Damaged;
    found.problem = "The checksum list " + name + " is damaged: " + parse.problem + ".";
    return found;
  }
  found.status = TListStatus::Ok;
  found.problem.clear();
  found.list = *parse.list;
  return found;
}

TFoundList FindChecksumList(platform::FileSystem& fs, const TVolumeSetName& set, TMethod method) {
  TFoundList found;
  for (const TChecksumKind kind : {TChecksumKind::Xxh128, TChecksumKind::Sha256}) {
    found = ReadChecksumList(fs, ChecksumListPath(set, method, kind), kind);
    if (found.status != TListStatus::Absent) return found;
  }
  return found;
}

std::string ChecksumMismatchMessage(std::string_view volumeName, std::string_view listName) {
  return "Volume " + std::string(volumeName) + " does not match its checksum in " +
         std::string(listName) + ": the disk or the copy is damaged.";
}

std::string ChecksumUnlistedMessage(std::string_view volumeName, std::string_view listName) {
  return "Volume " + std::string(volumeName) + " has no checksum in " + std::string(listName) +
         ": the list belongs to another set or is damaged.";
}

}  // namespace corvelle::engine
