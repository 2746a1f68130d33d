#pragma once
// The checksum list beside a volume set: one line per volume file, the
// checksum of the whole file, two blanks and the file name, in the form that
// `xxh128sum -c` and `sha256sum -c` read in the volumes' folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checksum.h"
#include "engine/volume_format.h"
#include "engine/volume_set.h"
#include "platform/files.h"

namespace corvelle::engine {

struct TChecksumEntry {
  std::string hex;   // lowercase
  std::string name;  // a plain file name in the list's folder
};

struct TChecksumList {
  TChecksumKind kind = TChecksumKind::Xxh128;
  std::vector<TChecksumEntry> entries;

  // The entry of a file name; nullptr when the list does not name it.
  const TChecksumEntry* Find(std::string_view name) const;
};

// The list of a set written to `outputPath`: the output path less its
// extension, with the checksum's ("REPORT.vol" gives "REPORT.xxh128").
std::string ChecksumListPath(std::string_view outputPath, TChecksumKind kind);
// The same path found from the set's volumes, for a restore or a check.
std::string ChecksumListPath(const TVolumeSetName& set, TMethod method, TChecksumKind kind);

// True when a list line can carry the name: a plain file name without line
// breaks (neither checking tool reads one back).
bool CanListName(std::string_view name);

// The list's text. Every name must pass CanListName. A SHA-256 list writes a
// name holding "\" in the escaped form sha256sum reads.
std::string FormatChecksumList(const TChecksumList& list);

// Reads a list strictly, in every form the checking tools write: every line
// ends with a line feed (CRLF too) and is exactly the checksum's hex digits,
// two blanks (or a blank and "*") and a plain file name, or the BSD form
// "XXH128 (name) = hex" / "SHA256 (name) = hex" (--tag); a name may start
// with "./". Each name once; at least one line. On failure `problem` says
// what is wrong, naming the line by its number.
struct TListParse {
  std::optional<TChecksumList> list;
  std::string problem;
};
TListParse ParseChecksumList(TChecksumKind kind, std::string_view text);

// A list found on disk.
enum class TListStatus { Absent, Ok, Unreadable, Damaged };
struct TFoundList {
  TListStatus status = TListStatus::Absent;
  std::string path;
  TChecksumList list;
  // For Unreadable and Damaged: a sentence naming the list's file.
  std::string problem;

  std::string FileName() const;
};

// Lists are small; a file larger than this is not one.
inline constexpr std::int64_t kMaxChecksumListBytes = 64 * 1024 * 1024;

// Looks for the set's list, the XXH3-128 one first, then the SHA-256 one.
TFoundList FindChecksumList(platform::FileSystem& fs, const TVolumeSetName& set, TMethod method);
// Reads the list at `path`; Absent when no file is there.
TFoundList ReadChecksumList(platform::FileSystem& fs, const std::string& path, TChecksumKind kind);

// What a set's list may contain, the one rule for restores and checks: an
// entry for each of the set's volumes and nothing else. Every entry that
// names no volume of the set, or, once the set is known to end at `last`, a
// volume past it, gives a sentence naming the list and the entry. The
// volume after `last` may be a record alone, which ends a set whose data
// ended with a full volume: the list names it rightly while it is there.
std::vector<std::string> ListEntriesNotInSet(platform::FileSystem& fs, const TChecksumList& list,
                                             std::string_view listName, const TVolumeSetName& set,
                                             std::optional<std::int64_t> last);

// The message for a volume whose bytes do not give its listed checksum.
std::string ChecksumMismatchMessage(std::string_view volumeName, std::string_view listName);
// The message for a volume the list does not name.
std::string ChecksumUnlistedMessage(std::string_view volumeName, std::string_view listName);

}  // namespace corvelle::engine
