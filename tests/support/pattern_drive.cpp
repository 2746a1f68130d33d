/*
 * Keeps each file as a Content, a list of pieces that are either runs of the pattern or literal
 * bytes, shared between the drive's path map and the open files. Writes turn recognised pattern
 * buffers back into runs, and reads regenerate the bytes from them, so memory use follows the
 * number of pieces and the literal bytes rather than the file sizes. Files grow only at their end:
 * a write or copy that starts earlier first cuts the content there, then asks the drive how much
 * room is left. Removing or replacing a path leaves handles already open with their old content.
 * Open files refer to the drive, which must outlive them.
 */
#include "tests/support/pattern_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvelle::test {
namespace {

using Content = PatternDrive::Content;
using Piece = PatternDrive::Piece;

constexpr std::uint64_t kKey = 0x9E3779B97F4A7C15ull;
// Shared by all identities the drive gives out, so the inode alone tells its files apart.
constexpr std::uint64_t kDevice = 0xFA7;

// Takes a multiple of 8. XOR with the same key undoes itself, which is how PatternStart gets the
// offset back from a word.
std::uint64_t WordAt(std::int64_t alignedOffset) {
  return static_cast<std::uint64_t>(alignedOffset) ^ kKey;
}

// The source offset a buffer of pattern bytes starts at, when it is one.
std::optional<std::int64_t> PatternStart(const char* data, std::int64_t count) {
  // Less than one word cannot name an offset, so such short buffers are kept as literal bytes.
  if (count < 8) return std::nullopt;
  std::uint64_t word = 0;
  std::memcpy(&word, data, 8);
  const auto from = static_cast<std::int64_t>(word ^ kKey);
  // Only words at multiples of 8 name offsets, so any other value means the buffer does not start
  // on a pattern word.
  if (from < 0 || from % 8 != 0) return std::nullopt;
  std::int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::memcpy(&word, data + i, 8);
    if (word != WordAt(from + i)) return std::nullopt;
  }
  // At most 7 bytes are left, so they fit `tail`. For 20 bytes starting at 16, the loop checks the
  // words at 16 and 24, and this checks 4 bytes from 32.
  if (i < count) {
    char tail[8];
    FillPattern(tail, from + i, count - i);
    if (std::memcmp(tail, data + i, static_cast<std::size_t>(count - i)) != 0) return std::nullopt;
  }
  return from;
}

// Keeps `size` equal to the sum of the piece lengths and joins neighbours where it can. A run of
// 100 from 0 followed by 50 from 100 becomes one run of 150; 50 from 200 would start a new piece.
// This is what keeps a file written in many small buffers down to a few pieces.
void AppendPiece(Content& content, Piece piece) {
  if (piece.length <= 0) return;
  content.size += piece.length;
  if (!content.pieces.empty()) {
    Piece& last = content.pieces.back();
    if (piece.from && last.from && *last.from + last.length == *piece.from) {
      last.length += piece.length;
      return;
    }
    if (!piece.from && !last.from) {
      last.bytes += piece.bytes;
      last.length += piece.length;
      return;
    }
  }
  content.pieces.push_back(std::move(piece));
}

// Keeps the pieces before `length` and shortens the one that straddles it: pieces of 100 and 50
// cut to 120 become 100 and 20. A shortened run needs only its length changed, while literal bytes
// must shrink along with it.
void Cut(Content& content, std::int64_t length) {
  std::int64_t at = 0;
  std::size_t keep = 0;
  for (; keep < content.pieces.size() && at < length; ++keep) {
    Piece& piece = content.pieces[keep];
    if (at + piece.length > length) {
      piece.length = length - at;
      if (!piece.from) piece.bytes.resize(static_cast<std::size_t>(piece.length));
    }
    at += piece.length;
  }
  content.pieces.resize(keep);
  // Must come before the zeros are appended, because AppendPiece adds their length to `size`
  // itself.
  content.size = std::min(content.size, length);
  // Cutting never grows a file; a longer length would be a hole of zeros.
  if (length > content.size)
    AppendPiece(content, Piece{length - content.size, std::nullopt,
                               std::string(static_cast<std::size_t>(length - content.size), '\0')});
}

// The pieces that cover `count` bytes from `offset`.
std::vector<Piece> Slice(const Content& content, std::int64_t offset, std::int64_t count) {
  // Parts of the range beyond the end are simply absent, so the result may cover less than
  // `count`. With a run of 100 from 1000 and then 50 literal bytes, 20 bytes from 90 give a run of
  // 10 from 1090 and the first 10 literal bytes.
  std::vector<Piece> out;
  std::int64_t at = 0;
  for (const Piece& piece : content.pieces) {
    const std::int64_t start = std::max(offset, at);
    const std::int64_t end = std::min(offset + count, at + piece.length);
    if (start < end) {
      Piece part{end - start, std::nullopt, {}};
      if (piece.from)
        part.from = *piece.from + (start - at);
      else
        part.bytes = piece.bytes.substr(static_cast<std::size_t>(start - at),
                                        static_cast<std::size_t>(end - start));
      out.push_back(std::move(part));
    }
    at += piece.length;
  }
  return out;
}

// Callers clamp the range to the content first; bytes of `out` past the end would be left
// untouched.
void CopyOut(const Content& content, std::int64_t offset, char* out, std::int64_t count) {
  for (const Piece& piece : Slice(content, offset, count)) {
    if (piece.from)
      FillPattern(out, *piece.from, piece.length);
    else
      std::memcpy(out, piece.bytes.data(), piece.bytes.size());
    out += piece.length;
  }
}

// One open handle: position and last error are its own, while the content is shared with the drive
// and other handles on the same file.
class PatternFile final : public platform::File {
 public:
  PatternFile(PatternDrive& drive, std::shared_ptr<Content> content, bool writable)
      : drive_(drive), content_(std::move(content)), writable_(writable) {}

  std::int64_t Read(void* buffer, std::int64_t count) override {
    // A position past the end gives 0 rather than a negative count. With size 100 and position 90,
    // a read of 20 returns 10.
    const std::int64_t n = std::clamp<std::int64_t>(content_->size - position_, 0, count);
    CopyOut(*content_, position_, static_cast<char*>(buffer), n);
    position_ += n;
    return n;
  }

  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (!writable_) {
      error_ = EBADF;
      return -1;
    }
    // Everything from the position on is dropped, not overwritten in place. It goes before Room is
    // asked, so the bytes given up count as free again.
    if (position_ < content_->size) Cut(*content_, position_);
    int error = 0;
    const std::int64_t n = drive_.Room(position_, count, error);
    // A write that fits in part returns the shorter count and still records the error. With 10
    // bytes free, a write of 16 returns 10 with ENOSPC, and the next one returns -1.
    if (n < count) error_ = error;
    if (n <= 0) return -1;
    const char* data = static_cast<const char*>(buffer);
    if (const auto from = PatternStart(data, n))
      AppendPiece(*content_, Piece{n, from, {}});
    else
      AppendPiece(*content_,
                  Piece{n, std::nullopt, std::string(data, static_cast<std::size_t>(n))});
    position_ += n;
    return n;
  }

  bool SeekTo(std::int64_t offset) override {
    if (offset < 0) return false;
    position_ = offset;
    return true;
  }
  // Going back further than the size makes the offset negative, which SeekTo refuses.
  bool SeekFromEnd(std::int64_t back) override { return SeekTo(content_->size - back); }
  bool Truncate(std::int64_t length) override {
    if (!writable_ || length < 0) return false;
    Cut(*content_, length);
    // The position follows the new end, so the next write continues from there.
    position_ = length;
    return true;
  }
  std::int64_t Size() override { return content_->size; }
  std::optional<platform::FileIdentity> Identity() override {
    return platform::FileIdentity{kDevice, content_->inode};
  }
  std::optional<platform::FileStamp> Stamp() override {
    // The time is fixed when the file is made and writes do not change it, so only the size in a
    // stamp shows that a file was written to.
    const std::int64_t ns = static_cast<std::int64_t>(content_->written) * 1000000000;
    return platform::FileStamp{content_->size, ns, ns};
  }
  bool Flush() override { return true; }
  bool Close() override { return true; }
  int LastError() const override { return error_; }

  // Between two files of the drive a copy moves pieces, never bytes, as a
  // filesystem shares extents: gigabytes cost nothing.
  platform::SystemCopy CopyFrom(platform::File& source, std::int64_t sourceOffset,
                                std::int64_t offset, std::int64_t count) override {
    // A source of another kind has no pieces to share, and a start past the end would leave a
    // hole; both are refused before anything is changed. Neither file's position is used or moved.
    auto* from = dynamic_cast<PatternFile*>(&source);
    if (!from || !writable_ || offset > content_->size)
      return {0, platform::SystemCopy::Stop::Unsupported};
    if (offset < content_->size) Cut(*content_, offset);
    const std::int64_t available =
        std::clamp<std::int64_t>(from->content_->size - sourceOffset, 0, count);
    int error = 0;
    const std::int64_t n = drive_.Room(offset, available, error);
    for (Piece& piece : Slice(*from->content_, sourceOffset, n))
      AppendPiece(*content_, std::move(piece));
    // A full drive takes precedence over a short source. Asked for 100 with 60 left in the source,
    // room for 40 gives 40 and Failed, while room for 60 gives 60 and SourceEnd.
    if (n < available) {
      error_ = error;
      return {n, platform::SystemCopy::Stop::Failed};
    }
    return {n,
            n < count ? platform::SystemCopy::Stop::SourceEnd : platform::SystemCopy::Stop::Done};
  }

 private:
  PatternDrive& drive_;
  std::shared_ptr<Content> content_;
  bool writable_;
  std::int64_t position_ = 0;
  int error_ = 0;
};

}  // namespace

void FillPattern(char* out, std::int64_t offset, std::int64_t count) {
  // 14 bytes from offset 13 are 3 single bytes up to 16, the word at 16, then 3 bytes from 24.
  std::int64_t i = 0;
  // Up to the next aligned word, then whole words, then the rest.
  while (i < count && (offset + i) % 8 != 0) {
    const std::int64_t at = offset + i;
    // Offset 13 lies in the word at 8, as its byte 5, hence a shift by 40. Counting from the low
    // end agrees with the memcpy below on a little-endian machine.
    out[i] = static_cast<char>(WordAt(at - at % 8) >> (8 * (at % 8)));
    ++i;
  }
  for (; i + 8 <= count; i += 8) {
    const std::uint64_t word = WordAt(offset + i);
    std::memcpy(out + i, &word, 8);
  }
  for (; i < count; ++i) {
    const std::int64_t at = offset + i;
    out[i] = static_cast<char>(WordAt(at - at % 8) >> (8 * (at % 8)));
  }
}

// The directory list starts from the member `root_`, which is declared earlier and so already set.
// Path only joins texts, so the root must bring its own "/".
PatternDrive::PatternDrive(std::string root, std::int64_t capacity)
    : root_(std::move(root)), capacity_(capacity), directories_{root_} {}

// `name` comes without a "/": under the root "/d/", "a" becomes "/d/a/", the form DirectoryExists
// compares with.
std::string PatternDrive::AddDirectory(const std::string& name) {
  directories_.push_back(root_ + name + "/");
  return directories_.back();
}

void PatternDrive::AddSource(const std::string& name, std::int64_t size, std::time_t written) {
  auto content = std::make_shared<Content>();
  content->inode = nextInode_++;
  content->written = written;
  // Left out of Used, so a source may be larger than the drive's capacity.
  content->counted = false;
  // One run from offset 0 stands for the whole source, whatever its size.
  AppendPiece(*content, Piece{size, 0, {}});
  files_[Path(name)] = std::move(content);
}

void PatternDrive::SetLargestFile(std::int64_t bytes, bool reported) {
  largest_ = bytes;
  largestReported_ = reported;
}

std::vector<std::string> PatternDrive::Names() const {
  std::vector<std::string> names;
  // The paths share the root as prefix, so the map's order is also the order of the names. A file
  // in a subdirectory keeps that part, as in "a/x".
  for (const auto& [path, content] : files_) names.push_back(path.substr(root_.size()));
  return names;
}

std::int64_t PatternDrive::SizeOf(const std::string& name) const {
  const auto content = Find(Path(name));
  // -1 tells a missing file from an empty one, which gives 0.
  return content ? content->size : -1;
}

bool PatternDrive::HoldsPattern(const std::string& name, std::int64_t fileOffset,
                                std::int64_t length, std::int64_t sourceOffset) const {
  const auto content = Find(Path(name));
  // A range that runs past the end fails here; Slice would silently return less, and the loop
  // would then accept it.
  if (!content || fileOffset + length > content->size) return false;
  std::int64_t at = sourceOffset;
  for (const Piece& piece : Slice(*content, fileOffset, length)) {
    if (piece.from) {
      if (*piece.from != at) return false;
    } else {
      // Pattern bytes written in short or unaligned buffers may be held literally, so they are
      // compared with freshly generated ones instead of being rejected.
      std::string expected(piece.bytes.size(), '\0');
      FillPattern(expected.data(), at, piece.length);
      if (expected != piece.bytes) return false;
    }
    at += piece.length;
  }
  return true;
}

std::string PatternDrive::Tail(const std::string& name, std::int64_t count) const {
  const auto content = Find(Path(name));
  if (!content) return {};
  // A file shorter than `count` is returned whole, which also keeps the offset below from going
  // negative.
  count = std::min(count, content->size);
  std::string bytes(static_cast<std::size_t>(count), '\0');
  CopyOut(*content, content->size - count, bytes.data(), count);
  return bytes;
}

std::shared_ptr<Content> PatternDrive::Find(const std::string& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? nullptr : it->second;
}

// Added up anew on each call, so cutting, removing or replacing a file frees its room at once with
// no counter to keep in step.
std::int64_t PatternDrive::Used() const {
  std::int64_t used = 0;
  for (const auto& [path, content] : files_)
    if (content->counted) used += content->size;
  return used;
}

// `error` is set even when everything fits, so it means something only if the result is below
// `wanted`. With a largest file of 100, writing 20 at 90 with 50 free gives 10 and EFBIG; with
// just 5 free it gives 5 and ENOSPC, as the drive fills up first.
std::int64_t PatternDrive::Room(std::int64_t at, std::int64_t wanted, int& error) const {
  std::int64_t room = std::min(wanted, capacity_ - Used());
  error = ENOSPC;
  if (largest_ && at + room > *largest_) {
    room = *largest_ - at;
    error = EFBIG;
  }
  // Either limit may already be passed, for instance when `at` lies beyond the largest size, and
  // that must read as no room.
  return std::max<std::int64_t>(room, 0);
}

std::unique_ptr<platform::File> PatternDrive::OpenRead(const std::string& path) {
  const auto content = Find(path);
  if (!content) return nullptr;
  return std::make_unique<PatternFile>(*this, content, false);
}

platform::CreatedFile PatternDrive::CreateOutput(const std::string& path, platform::CreateMode mode,
                                                 std::span<const platform::FileIdentity> inputs) {
  platform::CreatedFile created;
  // The directory is the path up to and including its last "/": "/d/a/x" needs "/d/a/".
  if (!DirectoryExists(path.substr(0, path.rfind('/') + 1))) {
    created.error = ENOENT;
    return created;
  }
  if (const auto existing = Find(path)) {
    // Checked before the mode, so one of the job's inputs is not replaced in any mode and is
    // reported as IsInput rather than Exists.
    if (std::find(inputs.begin(), inputs.end(), platform::FileIdentity{kDevice, existing->inode}) !=
        inputs.end()) {
      created.status = platform::CreateStatus::IsInput;
      return created;
    }
    if (mode == platform::CreateMode::Exclusive) {
      created.status = platform::CreateStatus::Exists;
      return created;
    }
  }
  // Replacing makes a new content with a new inode instead of emptying the old one, so handles
  // open on the old file still read its bytes.
  auto content = std::make_shared<Content>();
  content->inode = nextInode_++;
  content->written = std::time(nullptr);
  files_[path] = content;
  created.file = std::make_unique<PatternFile>(*this, content, true);
  created.status = platform::CreateStatus::Created;
  return created;
}

int PatternDrive::MoveIntoPlace(const std::string& from, const std::string& to,
                                platform::CreateMode mode) {
  const auto content = Find(from);
  if (!content) return ENOENT;
  if (mode == platform::CreateMode::Exclusive && Find(to)) return EEXIST;
  // `content` keeps the file alive between the erase and the insert, and this order also lets a
  // move onto its own path keep the file. The inode goes along with the content.
  files_.erase(from);
  files_[to] = content;
  return 0;
}

std::optional<platform::FileIdentity> PatternDrive::EntryIdentity(const std::string& path) {
  // The drive has no links, so an entry and the file it leads to are the same.
  return Identity(path);
}

bool PatternDrive::FileExists(const std::string& path) { return Find(path) != nullptr; }

bool PatternDrive::DirectoryExists(const std::string& path) {
  // Accepts a directory with or without its closing "/", since the list holds them with it.
  const std::string dir = path.ends_with('/') ? path : path + "/";
  return std::find(directories_.begin(), directories_.end(), dir) != directories_.end();
}

std::int64_t PatternDrive::FileSize(const std::string& path) {
  const auto content = Find(path);
  return content ? content->size : -1;
}

std::optional<std::time_t> PatternDrive::LastWriteTime(const std::string& path) {
  const auto content = Find(path);
  if (!content) return std::nullopt;
  return content->written;
}

std::optional<platform::FileIdentity> PatternDrive::Identity(const std::string& path) {
  const auto content = Find(path);
  if (!content) return std::nullopt;
  return platform::FileIdentity{kDevice, content->inode};
}

bool PatternDrive::Remove(const std::string& path) { return files_.erase(path) > 0; }

std::int64_t PatternDrive::DriveCapacity(const std::string&) { return capacity_; }

std::int64_t PatternDrive::DriveFreeBytes(const std::string&) {
  // Capacity and free space are the same for any path, as the drive is one volume.
  return std::max<std::int64_t>(capacity_ - Used(), 0);
}

std::optional<std::int64_t> PatternDrive::LargestFileSize(const std::string&) {
  if (largest_ && largestReported_) return largest_;
  // Also the answer when a limit is set but not reported; a job then meets it only as EFBIG from a
  // write.
  return std::nullopt;
}

// Returns at once, so a test can count the pauses without waiting for them.
void PatternDrive::Sleep(std::int32_t) { ++pauses_; }

}  // namespace corvelle::test
