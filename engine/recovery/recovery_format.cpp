/*
 * Converts recovery layouts, volume names and records to text and back, refusing input that the
 * writing side could not have produced. RecoveryLayoutFor sets the group shape, and the parser
 * calls it again to check a stored one. ComposeRecoveryTrailer writes lines in a fixed order that
 * ParseRecoveryRecord takes in the same order, so a change to one needs the same change in the
 * other. ReadRecoveryRecord works backwards from the end of a file: footer, then record text, then
 * checksum, and parsing comes last.
 */
#include "engine/recovery/recovery_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/checksum.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

// The footer is a line feed, these 18 characters, 16 length digits, a blank, 32 hex digits and a
// line feed: 1 + 18 + 16 + 1 + 32 + 1 = 69, which kRecoveryFooterLength must match.
constexpr std::string_view kFooterMagic = "corvelle-recovery ";
constexpr std::string_view kCodeName = "reed-solomon-cauchy-gf256";
constexpr std::string_view kRecordVersion = "corvelle-recovery=1";
constexpr std::size_t kHexLength = 32;

std::string HashOf(std::string_view text) {
  THasher hasher(TChecksumKind::Xxh128);
  hasher.Update(text.data(), text.size());
  return hasher.HexDigest();
}

bool IsHex(std::string_view text) {
  return text.size() == kHexLength &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A name in the record may hold any byte but a line feed and "\", which are
// escaped, so that every line stays one line.
std::string EscapeName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::optional<std::string> UnescapeName(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, and one before any character but "\" or
    // "n" is refused, so each name has a single escaped form.
    if (++i == text.size()) return std::nullopt;
    if (text[i] == '\\')
      out += '\\';
    else if (text[i] == 'n')
      out += '\n';
    else
      return std::nullopt;
  }
  return out;
}

// Reads "key=value" lines in a fixed order.
class TLines {
 public:
  explicit TLines(std::string_view text) : text_(text) {}
  // Returns the value of the next line if it has this key, else nullopt without moving on. A last
  // line without its line feed counts as missing, while an empty value is accepted. The result
  // points into the text, which must outlive it.
  std::optional<std::string_view> Take(std::string_view key) {
    const std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text_.substr(pos_, end - pos_);
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != '=')
      return std::nullopt;
    pos_ = end + 1;
    return line.substr(key.size() + 1);
  }
  std::optional<std::int64_t> Number(std::string_view key, std::int64_t low, std::int64_t high) {
    const auto value = Take(key);
    if (!value) return std::nullopt;
    const auto number = ParseRecordNumber(*value);
    if (!number || *number < low || *number > high) return std::nullopt;
    return number;
  }
  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Lets a parsing step store its reason and return in one statement; a null `problem` drops the
// reason.
std::optional<TRecoveryRecord> Fail(std::string* problem, const std::string& text) {
  if (problem) *problem = text;
  return std::nullopt;
}

}  // namespace

std::optional<TRecoveryAmount> ParseRecoveryAmount(std::string_view text) {
  TRecoveryAmount amount;
  if (text.ends_with('%')) {
    amount.percent = true;
    text.remove_suffix(1);
  }
  // Signs, blanks and leading zeros are refused, so "010" fails while "0" and "0%" pass. An
  // accepted text is therefore exactly what RecoveryAmountText gives back.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos ||
      (text.size() > 1 && text[0] == '0'))
    return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount.value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (amount.value > (amount.percent ? 1000 : kMaxRecoveryVolumes)) return std::nullopt;
  return amount;
}

std::string RecoveryAmountText(const TRecoveryAmount& amount) {
  return std::to_string(amount.value) + (amount.percent ? "%" : "");
}

std::optional<TRecoveryLayout> RecoveryLayoutFor(std::int64_t dataVolumes, std::int64_t wanted) {
  if (dataVolumes < 1 || dataVolumes > kMaxRecoveryDataVolumes || wanted < 1 ||
      wanted > kMaxRecoveryVolumes)
    return std::nullopt;
  const auto up = [](std::int64_t a, std::int64_t b) { return (a + b - 1) / b; };
  // Tries group counts upwards, so the first that fits is the smallest. For 300 data volumes and 5
  // wanted, one group would hold 305 shards; two hold 150 + 3 = 153, which gives 6 recovery
  // volumes. Stopping at dataVolumes keeps at least one data volume in every group: 10 data
  // volumes with 10000 wanted fail, as even ten groups need 1 + 1000 shards each.
  for (std::int64_t groups = 1; groups <= dataVolumes; ++groups) {
    if (up(dataVolumes, groups) + up(wanted, groups) > kMaxShardsPerGroup) continue;
    TRecoveryLayout layout{dataVolumes, groups, up(wanted, groups)};
    // Rounding up to whole groups can push an accepted count over the limit, so it is tested
    // again.
    if (layout.RecoveryVolumes() > kMaxRecoveryVolumes) return std::nullopt;
    return layout;
  }
  return std::nullopt;
}

std::string RecoveryVolumeName(std::string_view outputPath, std::int64_t index) {
  const std::string mark = "_#R" + std::to_string(index) + "-rec";
  const auto nameStart = outputPath.rfind(platform::kPathSeparator);
  const auto dot = outputPath.rfind('.');
  // A dot before the last separator belongs to a folder name, not an extension; the mark then goes
  // at the end of the path.
  if (dot == std::string_view::npos || (nameStart != std::string_view::npos && dot < nameStart))
    return std::string(outputPath) + mark;
  return std::string(outputPath.substr(0, dot)) + mark + std::string(outputPath.substr(dot));
}

std::optional<TRecoveryName> ParseRecoveryVolumeName(std::string_view path) {
  const std::string directory = platform::DirectoryPrefix(path);
  const std::string name = platform::FileNamePart(path);
  // The last mark counts, so an output name that itself contains "_#R" still parses.
  const std::size_t mark = name.rfind("_#R");
  if (mark == std::string::npos) return std::nullopt;
  const std::size_t end = name.find("-rec", mark);
  if (end == std::string::npos) return std::nullopt;
  const std::string_view digits = std::string_view(name).substr(mark + 3, end - mark - 3);
  const std::string rest = name.substr(end + 4);
  if (!rest.empty() && (rest[0] != '.' || rest.find('.', 1) != std::string::npos))
    return std::nullopt;
  const auto index = ParseRecordNumber(digits);
  if (!index || *index < 1) return std::nullopt;
  TRecoveryName parsed{directory + name.substr(0, mark) + rest, *index};
  // Composing the name again and comparing catches what the steps above let through. "a.b_#R1-rec"
  // yields output path "a.b", but that path's volume is named "a_#R1-rec.b", so the name is
  // refused.
  if (RecoveryVolumeName(parsed.outputPath, parsed.index) != std::string(path)) return std::nullopt;
  return parsed;
}

std::string OutputPathOf(const TVolumeSetName& set) {
  std::string stem = set.stem;
  // The stem may carry the "_#" that precedes a volume number: stem "REPORT_#" with extension
  // ".vol" gives "REPORT.vol".
  if (stem.ends_with("_#")) stem.resize(stem.size() - 2);
  return stem + set.extension;
}

bool IsRecoveryNameOf(const TVolumeSetName& set, std::string_view name) {
  const auto parsed = ParseRecoveryVolumeName(name);
  // The name has no folder, so the set's output path is cut to its file name before comparing.
  return parsed && parsed->outputPath == platform::FileNamePart(OutputPathOf(set));
}

bool TRecoveryRecord::SameSet(const TRecoveryRecord& other) const {
  const auto sameData = [&] {
    if (data.size() != other.data.size()) return false;
    for (std::size_t i = 0; i < data.size(); ++i)
      if (data[i].dataLength != other.data[i].dataLength || data[i].hex != other.data[i].hex)
        return false;
    return true;
  };
  return method == other.method && sourceName == other.sourceName &&
         sourceSize == other.sourceSize && age == other.age && countField == other.countField &&
         volumeData == other.volumeData && layout == other.layout &&
         shardLength == other.shardLength && parityHex == other.parityHex && sameData();
}

std::optional<std::string> TRecoveryRecord::DataRecordOf(std::int64_t volume) const {
  // A multi-file record carries its data's offset in the source.
  return ComposeVolumeRecord(method, sourceName, sourceSize, age, volume, countField,
                             method == TMethod::MultiFile
                                 ? std::optional<std::int64_t>(DataOffsetOf(volume))
                                 : std::nullopt);
}

// Sums the recorded lengths instead of multiplying volumeData, since the record lets volumes
// differ in length. Lengths 100, 100, 40 put volume 3 at offset 200; a number past the last volume
// gives the total.
std::int64_t TRecoveryRecord::DataOffsetOf(std::int64_t volume) const {
  std::int64_t offset = 0;
  for (std::int64_t v = 1; v < volume && v <= static_cast<std::int64_t>(data.size()); ++v)
    offset += data[v - 1].dataLength;
  return offset;
}

std::string ComposeRecoveryTrailer(const TRecoveryRecord& r) {
  std::string text;
  text += std::string(kRecordVersion) + "\n";
  text += std::string("method=") + (r.method == TMethod::SingleFile ? "s" : "m") + "\n";
  text += "name=" + EscapeName(r.sourceName) + "\n";
  text += "size=" + std::to_string(r.sourceSize) + "\n";
  text += "age=" + std::to_string(r.age) + "\n";
  text += "count=" + std::to_string(r.countField) + "\n";
  text += "volumes=" + std::to_string(r.layout.dataVolumes) + "\n";
  text += "volume-data=" + std::to_string(r.volumeData) + "\n";
  text += "shard=" + std::to_string(r.shardLength) + "\n";
  text += "code=" + std::string(kCodeName) + "\n";
  text += "groups=" + std::to_string(r.layout.groups) + "\n";
  text += "per-group=" + std::to_string(r.layout.perGroup) + "\n";
  text += "index=" + std::to_string(r.index) + "\n";
  for (const std::string& hex : r.parityHex) text += "parity=" + hex + "\n";
  for (const TRecoveredVolume& v : r.data)
    text += "data=" + std::to_string(v.dataLength) + " " + v.hex + "\n";
  std::string length = std::to_string(text.size());
  // Padding to 16 digits, 1234 becoming 0000000000001234, keeps the footer at a fixed size, so a
  // reader can find it from the file's end alone. The checksum covers the record text but not the
  // footer.
  length.insert(0, 16 - length.size(), '0');
  const std::string footer = "\n" + std::string(kFooterMagic) + length + " " + HashOf(text) + "\n";
  return text + footer;
}

std::optional<TRecoveryRecord> ParseRecoveryRecord(std::string_view text, std::string* problem) {
  TLines lines(text);
  TRecoveryRecord r;
  if (!lines.Take("corvelle-recovery").has_value() || !text.starts_with(kRecordVersion))
    return Fail(problem, "an unknown recovery record version");
  const auto method = lines.Take("method");
  if (!method || (*method != "s" && *method != "m")) return Fail(problem, "no method");
  r.method = *method == "s" ? TMethod::SingleFile : TMethod::MultiFile;
  const auto name = lines.Take("name");
  const auto unescaped = name ? UnescapeName(*name) : std::nullopt;
  // Tested after unescaping, because that step can bring a line feed back into the name.
  if (!unescaped || !platform::IsPlainFileName(*unescaped) ||
      unescaped->find_first_of(":\n") != std::string::npos)
    return Fail(problem, "no plain source name");
  r.sourceName = *unescaped;
  const auto size = lines.Number("size", 0, kMaxRecordNumber);
  const auto age = lines.Number("age", INT32_MIN, INT32_MAX);
  const auto count = lines.Number("count", 0, kMaxRecordNumber);
  const auto volumes = lines.Number("volumes", 1, kMaxRecoveryDataVolumes);
  const auto volumeData = lines.Number("volume-data", 0, kMaxRecordNumber);
  const auto shard = lines.Number("shard", 0, kMaxRecordNumber);
  // The six lines are checked together: a failed Take does not advance, so later keys cannot match
  // by accident, and no value is used before this test.
  if (!size || !age || !count || !volumes || !volumeData || !shard)
    return Fail(problem, "a number out of range");
  const auto code = lines.Take("code");
  if (!code || *code != kCodeName) return Fail(problem, "an unknown code");
  const auto groups = lines.Number("groups", 1, kMaxRecoveryDataVolumes);
  const auto perGroup = lines.Number("per-group", 1, kMaxRecoveryVolumes);
  // Both factors are already bounded, so the product stays below about 10^9 and cannot overflow.
  if (!groups || !perGroup || *groups * *perGroup > kMaxRecoveryVolumes)
    return Fail(problem, "no code parameters");
  // The layout is computed afresh and must agree with the stored one. Passing the rounded count
  // gives the same result as the original request: 300 data volumes with 2 groups of 3 ask for 6
  // and get 2 and 3 again, while 3 groups of 2 are refused.
  const auto layout = RecoveryLayoutFor(*volumes, *groups * *perGroup);
  if (!layout || layout->groups != *groups || layout->perGroup != *perGroup)
    return Fail(problem, "code parameters that do not follow the group rule");
  r.layout = *layout;
  const auto index = lines.Number("index", 1, layout->RecoveryVolumes());
  if (!index) return Fail(problem, "no recovery index");
  r.index = *index;
  r.sourceSize = *size;
  r.age = static_cast<std::int32_t>(*age);
  r.countField = *count;
  r.volumeData = *volumeData;
  r.shardLength = *shard;
  for (std::int64_t j = 0; j < layout->RecoveryVolumes(); ++j) {
    const auto hex = lines.Take("parity");
    if (!hex || !IsHex(*hex)) return Fail(problem, "a parity checksum missing");
    r.parityHex.emplace_back(*hex);
  }
  std::int64_t total = 0, longest = 0;
  for (std::int64_t v = 0; v < *volumes; ++v) {
    const auto entry = lines.Take("data");
    const std::size_t blank = entry ? entry->find(' ') : std::string_view::npos;
    if (blank == std::string_view::npos) return Fail(problem, "a data volume missing");
    const auto length = ParseRecordNumber(entry->substr(0, blank));
    const std::string_view hex = entry->substr(blank + 1);
    // The shard length is the longest data part, so no entry may exceed it.
    if (!length || *length < 0 || *length > *shard || !IsHex(hex))
      return Fail(problem, "a data volume's entry out of range");
    total += *length;
    if (total > *size) return Fail(problem, "data volumes that pass the source's size");
    longest = std::max(longest, *length);
    r.data.push_back({*length, std::string(hex)});
  }
  if (!lines.AtEnd()) return Fail(problem, "more lines than the set has volumes");
  // For a source of 240 bytes in parts of 100, 100 and 40, the total must be 240, the shard length
  // 100 and the first part 100. At least one volume was required above, so data[0] exists.
  if (total != *size || longest != *shard || r.data[0].dataLength != *volumeData)
    return Fail(problem, "data lengths that do not add up to the source");
  return r;
}

TRecoveryRead ReadRecoveryRecord(platform::File& file) {
  TRecoveryRead read;
  const std::int64_t size = file.Size();
  if (size < 0) {
    read.status = TRecoveryReadStatus::ReadFailed;
    return read;
  }
  // Too short to hold a footer, so the file keeps the default status NotRecovery.
  if (size < static_cast<std::int64_t>(kRecoveryFooterLength)) return read;
  char footer[kRecoveryFooterLength];
  if (!file.SeekTo(size - static_cast<std::int64_t>(kRecoveryFooterLength)) ||
      file.Read(footer, kRecoveryFooterLength) !=
          static_cast<std::int64_t>(kRecoveryFooterLength)) {
    read.status = TRecoveryReadStatus::ReadFailed;
    return read;
  }
  const std::string_view f(footer, kRecoveryFooterLength);
  if (f[0] != '\n' || f.substr(1, kFooterMagic.size()) != kFooterMagic || f.back() != '\n')
    return read;
  // From here the file has claimed to be a recovery volume, so each later failure is Damaged
  // unless a read fails; Ok is set only after the last check.
  read.status = TRecoveryReadStatus::Damaged;
  const std::string_view lengthText = f.substr(1 + kFooterMagic.size(), 16);
  const std::string_view hex = f.substr(1 + kFooterMagic.size() + 17, kHexLength);
  std::int64_t length = 0;
  const auto [end, error] =
      std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
  // from_chars accepts a minus sign, hence the lower bound. The upper bounds come before the text
  // is allocated, so a wrong length cannot ask for a huge buffer or a start before the file's
  // beginning.
  if (error != std::errc() || end != lengthText.data() + lengthText.size() || length <= 0 ||
      length > kMaxRecoveryRecordBytes ||
      length > size - static_cast<std::int64_t>(kRecoveryFooterLength) ||
      f[1 + kFooterMagic.size() + 16] != ' ') {
    read.problem = "its recovery record's length is out of range";
    return read;
  }
  const std::int64_t start = size - static_cast<std::int64_t>(kRecoveryFooterLength) - length;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (!file.SeekTo(start) || file.Read(text.data(), length) != length) {
    read.status = TRecoveryReadStatus::ReadFailed;
    return read;
  }
  // Hashing before parsing reports a changed byte as a checksum failure, not as whichever line
  // rule it happens to break.
  if (HashOf(text) != hex) {
    read.problem = "its recovery record fails its checksum";
    return read;
  }
  std::string problem;
  const auto record = ParseRecoveryRecord(text, &problem);
  if (!record) {
    read.problem = "its recovery record holds " + problem;
    return read;
  }
  // The parity must fill everything before the record. A 1000-byte file with a 400-byte record has
  // 1000 - 69 - 400 = 531 bytes left, so its shard length must be 531.
  if (record->shardLength != start) {
    read.problem = "its parity is not as long as its record says";
    return read;
  }
  read.status = TRecoveryReadStatus::Ok;
  read.record = *record;
  return read;
}

}  // namespace corvelle::engine
