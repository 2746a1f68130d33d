// libFuzzer target: any bytes as the contents of a volume file, read by the
// engine's record reader and the Stat command's reader on top of it, with
// reads that succeed, come back short or fail. The sanitizers catch any access
// outside a buffer; the checks below catch a record that was not read in full.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/errors.h"
#include "engine/volume_format.h"
#include "inspect/header_reader.h"

namespace {

using namespace corvelle;

enum class Reads { Whole, Short, FailSecond };

// The fuzz input as an open file, read only within its bounds.
class MemoryFile final : public platform::File {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size, Reads reads)
      : data_(data), size_(static_cast<std::int64_t>(size)), reads_(reads) {}

  std::int64_t Read(void* buffer, std::int64_t count) override {
    ++readCalls_;
    if (count < 0) std::abort();
    if (reads_ == Reads::FailSecond && readCalls_ == 2) return -1;
    std::int64_t n = std::min(count, size_ - position_);
    if (reads_ == Reads::Short && n > 1) n /= 2;
    if (n <= 0) return 0;
    std::memcpy(buffer, data_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  std::int64_t Write(const void*, std::int64_t) override { std::abort(); }
  bool SeekTo(std::int64_t offset) override { return Move(offset); }
  bool SeekFromEnd(std::int64_t back) override { return Move(size_ - back); }
  bool Truncate(std::int64_t) override { std::abort(); }
  std::int64_t Size() override { return size_; }
  std::optional<platform::FileIdentity> Identity() override { return std::nullopt; }
  bool Flush() override { return true; }
  bool Close() override { return true; }

 private:
  bool Move(std::int64_t to) {
    if (to < 0 || to > size_) return false;
    position_ = to;
    return true;
  }

  const std::uint8_t* data_;
  std::int64_t size_;
  Reads reads_;
  std::int64_t position_ = 0;
  int readCalls_ = 0;
};

void Check(bool holds) {
  if (!holds) std::abort();
}

void ReadAs(const std::uint8_t* data, std::size_t size, Reads reads) {
  MemoryFile file(data, size, reads);
  const engine::TRecordRead read = engine::ReadVolumeRecord(file);
  if (read.status == engine::TRecordStatus::Ok) {
    const engine::TVolumeRecord& record = read.record;
    Check(reads == Reads::Whole);
    Check(record.length >= 1 && record.length <= engine::kMaxRecordLength);
    Check(record.fileSize == static_cast<std::int64_t>(size));
    Check(record.text.size() == static_cast<std::size_t>(record.length));
    Check(std::memcmp(record.text.data(), data + size - record.text.size(), record.text.size()) ==
          0);
    for (const std::string& field : record.fields) {
      Check(field.find(':') == std::string::npos);
      engine::LeadingNumber(field);
      engine::ParseRecordNumber(field);
    }
  }

  MemoryFile again(data, size, reads);
  try {
    const inspect::TStatInfo info = inspect::ReadStatRecord(again);
    Check(read.status == engine::TRecordStatus::Ok);
    Check(info.size >= 0 && info.volumeNumber >= 0);
    Check(engine::LeadingNumber(read.record.Field(4)) == info.size);
    Check(info.fileName.size() < static_cast<std::size_t>(engine::kMaxRecordLength));
  } catch (const ENotSplitFile&) {
  } catch (const inspect::EVolumeUnreadable&) {
    Check(reads != Reads::Whole);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadAs(data, size, Reads::Whole);
  ReadAs(data, size, Reads::Short);
  ReadAs(data, size, Reads::FailSecond);
  return 0;
}
