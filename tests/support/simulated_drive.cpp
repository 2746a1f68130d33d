/*
 * Stands in for a removable drive by wrapping the real file system. Files opened or created under
 * root_ come back as a DriveFile, which asks the drive how many bytes it may move, lets the real
 * file move them and reports the number really moved. Free space is measured from the files in
 * root_, while the optional read and write budgets count down. Changing disks moves files between
 * root_ and one shelf directory per disk.
 */
#include "tests/support/simulated_drive.h"

#include <algorithm>
#include <cerrno>

#include "tests/support/recording_system.h"

namespace corvelle::test {
namespace fs = std::filesystem;

namespace {

// A file on the drive: stores only what the disk has room for.
class DriveFile final : public ForwardingFile {
 public:
  DriveFile(std::unique_ptr<platform::File> real, SimulatedDrive& drive)
      : ForwardingFile(std::move(real)), drive_(drive) {}
  std::int64_t Read(void* b, std::int64_t n) override {
    // With 30 bytes left in the read budget, a read of 100 returns at most 30; once those are used
    // up, the next one fails.
    const std::int64_t readable = drive_.Readable(n);
    if (readable < 0) return -1;
    const std::int64_t done = real_->Read(b, readable);
    if (done > 0) drive_.Read(done);
    return done;
  }
  std::int64_t Write(const void* b, std::int64_t n) override {
    // A write may be cut short before it fails: with 100 bytes free, a write of 300 stores 100 and
    // returns 100, and the next one finds no room and gets ENOSPC.
    const std::int64_t room = drive_.Room(n);
    if (room <= 0) {
      error_ = ENOSPC;  // as a full disk says
      return -1;
    }
    const std::int64_t done = real_->Write(b, room);
    if (done > 0) drive_.Consumed(done);
    return done;
  }
  bool Flush() override {
    drive_.FileFlushed();
    return real_->Flush();
  }
  // The drive's own error comes first, because the real file knows nothing of a simulated full
  // disk.
  int LastError() const override { return error_ != 0 ? error_ : real_->LastError(); }
  // Copies inside the system as far as the disk has room; then fails, as a
  // full disk does.
  platform::SystemCopy CopyFrom(platform::File& source, std::int64_t sourceOffset,
                                std::int64_t offset, std::int64_t count) override {
    const std::int64_t room = drive_.Room(count);
    if (room <= 0) return {0, platform::SystemCopy::Stop::Failed};
    platform::SystemCopy copy = real_->CopyFrom(source, sourceOffset, offset, room);
    if (copy.copied > 0) drive_.Consumed(copy.copied);
    // The real copy was asked for room bytes, so its Done covers that part alone. For a count of
    // 300 with room for 100, the caller gets 100 copied and Failed.
    if (copy.stop == platform::SystemCopy::Stop::Done && room < count)
      copy.stop = platform::SystemCopy::Stop::Failed;
    return copy;
  }

 private:
  int error_ = 0;
  SimulatedDrive& drive_;
};

}  // namespace

SimulatedDrive::SimulatedDrive(fs::path root, fs::path shelf, std::int64_t capacity)
    : root_(std::move(root)), shelf_(std::move(shelf)), capacity_(capacity) {}

bool SimulatedDrive::OnDrive(const std::string& path) const {
  const std::string root = root_.string();
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0;
}

fs::path SimulatedDrive::ShelfOf(int number) const {
  return shelf_ / ("disk" + std::to_string(number));
}

// The old disk goes out before the new one comes in, so their files never mix in root_. A number
// without a shelf directory gives an empty disk. The moves are renames, so root_ and shelf_ have
// to be on the same file system.
void SimulatedDrive::InsertDisk(int number) {
  const fs::path out = ShelfOf(current_);
  fs::create_directories(out);
  for (const auto& e : fs::directory_iterator(root_))
    fs::rename(e.path(), out / e.path().filename());
  const fs::path in = ShelfOf(number);
  if (fs::exists(in))
    for (const auto& e : fs::directory_iterator(in))
      fs::rename(e.path(), root_ / e.path().filename());
  current_ = number;
  count_ = std::max(count_, number);
}

// Counts on from the highest number used, not from the current disk: with disk 1 back in the drive
// after disk 3, the new one is 4.
void SimulatedDrive::InsertNewDisk() { InsertDisk(count_ + 1); }

std::vector<std::string> SimulatedDrive::FilesOnDisk(int number) const {
  // The current disk's files are in root_; its shelf directory, if there is one, was emptied when
  // it went in.
  const fs::path dir = number == current_ ? root_ : ShelfOf(number);
  std::vector<std::string> names;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Measured afresh on each call, so files a test adds or deletes directly count as well.
std::int64_t SimulatedDrive::UsedBytes() const {
  std::int64_t used = 0;
  for (const auto& e : fs::recursive_directory_iterator(root_))
    if (e.is_regular_file()) used += static_cast<std::int64_t>(e.file_size());
  return used;
}

std::int64_t SimulatedDrive::Room(std::int64_t wanted) {
  // The smallest limit wins: 500 wanted with 200 free and a write budget of 50 gives 50. Files
  // that already exceed the capacity give 0, not a negative number.
  std::int64_t room = std::min<std::int64_t>(wanted, capacity_ - UsedBytes());
  if (writeBudget_) room = std::min(room, *writeBudget_);
  return std::max<std::int64_t>(room, 0);
}

void SimulatedDrive::Consumed(std::int64_t bytes) {
  if (writeBudget_) *writeBudget_ -= bytes;
}

std::int64_t SimulatedDrive::Readable(std::int64_t wanted) {
  if (!readBudget_) return wanted;
  // A read of zero bytes still succeeds after the budget is used up.
  if (*readBudget_ <= 0 && wanted > 0) return -1;
  return std::min(wanted, *readBudget_);
}

void SimulatedDrive::Read(std::int64_t bytes) {
  if (readBudget_) *readBudget_ -= bytes;
}

std::unique_ptr<platform::File> SimulatedDrive::OpenRead(const std::string& path) {
  auto real = Real().OpenRead(path);
  if (!real || !OnDrive(path)) return real;
  return std::make_unique<DriveFile>(std::move(real), *this);
}

platform::CreatedFile SimulatedDrive::CreateOutput(const std::string& path,
                                                   platform::CreateMode mode,
                                                   std::span<const platform::FileIdentity> inputs) {
  // The file is created even on a full disk; the capacity is first felt when something is written.
  platform::CreatedFile created = Real().CreateOutput(path, mode, inputs);
  if (created.file && OnDrive(path))
    created.file = std::make_unique<DriveFile>(std::move(created.file), *this);
  return created;
}

std::int64_t SimulatedDrive::DriveCapacity(const std::string& path) {
  if (!OnDrive(path)) return Real().DriveCapacity(path);
  return noMedia_ ? -1 : capacity_;
}

std::int64_t SimulatedDrive::DriveFreeBytes(const std::string& path) {
  if (!OnDrive(path)) return Real().DriveFreeBytes(path);
  if (noMedia_) return -1;
  return std::max<std::int64_t>(capacity_ - UsedBytes(), 0);
}

std::optional<std::int64_t> SimulatedDrive::LargestFileSize(const std::string& path) {
  if (!OnDrive(path)) return Real().LargestFileSize(path);
  return std::nullopt;
}

int SimulatedDrive::FlushDrive(const std::string& path) {
  if (!OnDrive(path)) return Real().FlushDrive(path);
  // Recorded before the result is known, so a flush set to fail is listed too.
  drivesFlushed_.push_back(current_);
  return flushError_;
}

bool SimulatedDrive::IsRemovable(const std::string& path) {
  return OnDrive(path) ? removable_ : Real().IsRemovable(path);
}

// Adds up the time without waiting, so long pauses cost a test nothing.
void SimulatedDrive::Sleep(std::int32_t ms) {
  ++pauses_;
  pausedMs_ += ms;
}

}  // namespace corvelle::test
