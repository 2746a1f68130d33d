/*
 * Writes, finds, reads and checks the lists that pair volume names with their checksums.
 * FormatChecksumList makes the text; FindChecksumList tries the path for each kind, and
 * ReadChecksumList loads the file and gives it to ParseChecksumList, which takes lines apart with
 * ReadListLine. Parsing is all or nothing: one bad line leaves the result without a list and with
 * a problem text. ListEntriesNotInSet compares a parsed list with the volume set it should
 * describe.
 */
#include "engine/checksum_list.h"

#include <algorithm>
#include <unordered_set>

#include "engine/recovery/recovery_format.h"
#include "platform/paths.h"

namespace corvelle::engine {

// The pointer leads into entries and is good until that vector changes. Names compare byte for
// byte.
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
  // For SingleFile the stem "backup_#" becomes "backup", so an XXH3-128 list is named
  // backup.xxh128.
  if (method == TMethod::SingleFile && base.ends_with("_#")) base.resize(base.size() - 2);
  return base + ChecksumExtension(kind);
}

bool CanListName(std::string_view name) {
  return platform::IsPlainFileName(name) && name.find_first_of("\n\r") == std::string_view::npos;
}

// Names must have passed CanListName: a line break in one is written as it is and would split the
// line.
std::string FormatChecksumList(const TChecksumList& list) {
  std::string text;
  for (const TChecksumEntry& entry : list.entries) {
    // In a SHA-256 list the name a\b is written as a\\b and its line starts with one more
    // backslash, which ReadListLine undoes; other lists keep names as they are.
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

// The name BSD-style lines give the checksum: "XXH128 (name) = hex" as
// xxh128sum --tag writes it, "SHA256 (name) = hex" as sha256sum --tag does.
std::string_view BsdTag(TChecksumKind kind) {
  return kind == TChecksumKind::Sha256 ? "SHA256" : "XXH128";
}

// hex points into the line being read, so it must be copied before that text goes; name is a copy
// because unescaping can change it.
struct TListLine {
  std::string_view hex;
  std::string name;
};

// One line's checksum and file name, in every form the checking tools write:
//   HEX  NAME   HEX *NAME   (the GNU form, text or binary mode)
//   TAG (NAME) = HEX        (the BSD form, --tag)
// with CRLF line ends, and "./" before the name as `sha256sum ./*.vol`
// writes it. sha256sum marks a name it escaped with a leading "".
std::optional<TListLine> ReadListLine(TChecksumKind kind, std::string_view line) {
  const std::size_t hexLength = ChecksumHexLength(kind);
  if (line.ends_with('\r')) line.remove_suffix(1);
  const bool escaped = kind == TChecksumKind::Sha256 && line.starts_with('\\');
  if (escaped) line.remove_prefix(1);

  TListLine read;
  std::string_view rawName;
  const std::string open = std::string(BsdTag(kind)) + " (";
  constexpr std::string_view close = ") = ";
  // Measured from the end, so a name may itself hold ") = ". For "SHA256 (a.vol) = " and 64
  // digits, 81 characters in all, the digits start at 17, the closing mark at 13, and the name is
  // the 5 characters from 8.
  if (line.starts_with(open) && line.size() > open.size() + close.size() + hexLength &&
      line.substr(line.size() - hexLength - close.size(), close.size()) == close) {
    read.hex = line.substr(line.size() - hexLength);
    rawName = line.substr(open.size(), line.size() - open.size() - close.size() - hexLength);
  } else {
    // Two separator characters and at least one of the name must follow the digits: 67 characters
    // for SHA-256.
    if (line.size() < hexLength + 3) return std::nullopt;
    read.hex = line.substr(0, hexLength);
    const std::string_view separator = line.substr(hexLength, 2);
    if (separator != "  " && separator != " *") return std::nullopt;
    rawName = line.substr(hexLength + 2);
  }
  if (!std::all_of(read.hex.begin(), read.hex.end(), IsHexDigit)) return std::nullopt;
  std::optional<std::string> name = escaped ? Unescape(rawName) : std::string(rawName);
  if (!name) return std::nullopt;
  // "./a.vol" names a.vol in the list's folder.
  while (name->starts_with("./") && name->size() > 2) name->erase(0, 2);
  read.name = std::move(*name);
  return read;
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
  // lineNumber is captured by reference, so the message gives the current line, counted from 1.
  // The list is moved into parse at the very end, so a failure returns none of the entries read
  // before it.
  const auto fail = [&](const std::string& why) {
    parse.problem = "line " + std::to_string(lineNumber) + " " + why;
    return parse;
  };
  while (at < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find('\n', at);
    // A missing final line feed shows a list cut off in its last line.
    if (end == std::string_view::npos) return fail("does not end with a line feed");
    std::string_view line = text.substr(at, end - at);
    at = end + 1;

    std::optional<TListLine> read = ReadListLine(kind, line);
    if (!read) return fail("is not a checksum line");
    std::string& name = read->name;
    // The unsigned cast matters: where char is signed, UTF-8 bytes such as 0xC3 would be negative
    // and count as control characters.
    if (!CanListName(name) || std::any_of(name.begin(), name.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x20;
        }))
      return fail("does not name a file in the list's folder");
    if (!names.insert(name).second) return fail("names " + name + " a second time");

    TChecksumEntry entry;
    entry.hex.resize(read->hex.size());
    // Digits are kept in lower case, as THasher writes them, so A7 in a list becomes a7.
    std::transform(read->hex.begin(), read->hex.end(), entry.hex.begin(), [](char c) {
      return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    entry.name = std::move(name);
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
  // Set before anything can fail, so FileName works for an absent list too.
  found.path = path;
  if (!fs.FileExists(path)) return found;
  const std::string name = platform::FileNamePart(path);
  // Assumed until proved otherwise: an early return below that sets no other status reports the
  // list as unreadable.
  found.status = TListStatus::Unreadable;
  found.problem = "The checksum list " + name + " cannot be read.";
  std::unique_ptr<platform::File> file = fs.OpenRead(path);
  if (!file) return found;
  const std::int64_t size = file->Size();
  if (size < 0) return found;
  // Checked before the buffer is made, so a huge file costs no memory.
  if (size > kMaxChecksumListBytes) {
    found.status = TListStatus::Damaged;
    found.problem = "The checksum list " + name + " is damaged: it is too large to be a list.";
    return found;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  std::int64_t got = 0;
  while (got < size) {
    const std::int64_t n = file->Read(text.data() + got, size - got);
    // A read may give less than asked, so the loop goes on from got; an end before size counts as
    // unreadable, not as a shorter list.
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
    // A list that exists ends the search even when damaged, so its problem is reported and not
    // hidden by a list of the other kind. With neither present, the result carries the SHA-256
    // path.
    if (found.status != TListStatus::Absent) return found;
  }
  return found;
}

namespace {

// True when the file at `path` is a volume holding its record alone.
bool IsRecordAlone(platform::FileSystem& fs, const std::string& path) {
  const std::unique_ptr<platform::File> file = fs.OpenRead(path);
  if (!file) return false;
  const TRecordRead read = ReadVolumeRecord(*file);
  return read.status == TRecordStatus::Ok && read.record.DataLength() == 0;
}

}  // namespace

std::vector<std::string> ListEntriesNotInSet(platform::FileSystem& fs, const TChecksumList& list,
                                             std::string_view listName, const TVolumeSetName& set,
                                             std::optional<std::int64_t> last) {
  std::vector<std::string> problems;
  for (const TChecksumEntry& entry : list.entries) {
    const std::optional<std::int64_t> number = VolumeNumberOfName(set, entry.name);
    // With last at 5, a listed volume 7 is past the end, while volume 6 is accepted if its file
    // holds nothing but its record. If that file cannot be opened or its record read, the entry is
    // reported. Without last, no number is too high.
    const bool past = number && last && *number > *last &&
                      !(*number == *last + 1 && IsRecordAlone(fs, set.PathOf(*number)));
    // The set's recovery volumes are listed with it.
    if ((!number || past) && !IsRecoveryNameOf(set, entry.name))
      problems.push_back(std::string(listName) + " names " + entry.name +
                         ", which is not a volume of this set");
  }
  return problems;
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
