#pragma once
// File systems for tests that differ from the real one in a call or two.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/files.h"

namespace corvelle::test {

// Forwards every call to a real file; derive and override what differs.
class ForwardingFile : public platform::File {
 public:
  explicit ForwardingFile(std::unique_ptr<platform::File> real) : real_(std::move(real)) {}
  std::int64_t Read(void* b, std::int64_t n) override { return real_->Read(b, n); }
  std::int64_t Write(const void* b, std::int64_t n) override { return real_->Write(b, n); }
  std::int64_t ReadAt(void* b, std::int64_t n, std::int64_t o) override {
    return real_->ReadAt(b, n, o);
  }
  bool InPageCache(std::int64_t o, std::int64_t n) override { return real_->InPageCache(o, n); }
  bool SeekTo(std::int64_t o) override { return real_->SeekTo(o); }
  bool SeekFromEnd(std::int64_t o) override { return real_->SeekFromEnd(o); }
  bool Truncate(std::int64_t l) override { return real_->Truncate(l); }
  void Reserve(std::int64_t l) override { real_->Reserve(l); }
  std::int64_t Size() override { return real_->Size(); }
  std::optional<platform::FileIdentity> Identity() override { return real_->Identity(); }
  std::optional<platform::FileStamp> Stamp() override { return real_->Stamp(); }
  bool Flush() override { return real_->Flush(); }
  bool Close() override { return real_->Close(); }
  int LastError() const override { return real_->LastError(); }
  std::unique_ptr<platform::LockHold> HoldLock() override { return real_->HoldLock(); }

 protected:
  std::unique_ptr<platform::File> real_;
};

// A source as a job reads it ahead of its copy: said to be all in the page
// cache (or not), the bytes read from it at offsets added to `readAt`.
class CachedSource final : public ForwardingFile {
 public:
  CachedSource(std::unique_ptr<platform::File> real, std::atomic<std::int64_t>& readAt,
               bool cached = true)
      : ForwardingFile(std::move(real)), readAt_(readAt), cached_(cached) {}
  bool InPageCache(std::int64_t, std::int64_t) override { return cached_; }
  std::int64_t ReadAt(void* b, std::int64_t n, std::int64_t o) override {
    const std::int64_t done = real_->ReadAt(b, n, o);
    if (done > 0) readAt_ += done;
    return done;
  }

 private:
  std::atomic<std::int64_t>& readAt_;
  bool cached_;
};

// Forwards every call to the real system; derive and override what differs.
class ForwardingSystem : public platform::FileSystem {
 public:
  std::unique_ptr<platform::File> OpenRead(const std::string& p) override {
    return Real().OpenRead(p);
  }
  std::unique_ptr<platform::File> OpenStream(const std::string& p) override {
    return Real().OpenStream(p);
  }
  std::unique_ptr<platform::File> OpenToExtend(const std::string& p) override {
    return Real().OpenToExtend(p);
  }
  platform::CreatedFile CreateOutput(const std::string& p, platform::CreateMode m,
                                     std::span<const platform::FileIdentity> in) override {
    return Real().CreateOutput(p, m, in);
  }
  int MoveIntoPlace(const std::string& f, const std::string& t, platform::CreateMode m) override {
    return Real().MoveIntoPlace(f, t, m);
  }
  std::optional<platform::FileIdentity> EntryIdentity(const std::string& p) override {
    return Real().EntryIdentity(p);
  }
  bool FileExists(const std::string& p) override { return Real().FileExists(p); }
  bool DirectoryExists(const std::string& p) override { return Real().DirectoryExists(p); }
  std::optional<std::vector<std::string>> EntryNames(const std::string& p,
                                                     std::size_t limit) override {
    return Real().EntryNames(p, limit);
  }
  std::int64_t FileSize(const std::string& p) override { return Real().FileSize(p); }
  std::optional<std::time_t> LastWriteTime(const std::string& p) override {
    return Real().LastWriteTime(p);
  }
  std::optional<platform::FileIdentity> Identity(const std::string& p) override {
    return Real().Identity(p);
  }
  bool Remove(const std::string& p) override { return Real().Remove(p); }
  std::int64_t DriveCapacity(const std::string& p) override { return Real().DriveCapacity(p); }
  std::int64_t DriveFreeBytes(const std::string& p) override { return Real().DriveFreeBytes(p); }
  std::optional<std::int64_t> LargestFileSize(const std::string& p) override {
    return Real().LargestFileSize(p);
  }
  int FlushDrive(const std::string& p) override { return Real().FlushDrive(p); }
  bool IsRemovable(const std::string& p) override { return Real().IsRemovable(p); }
  void Sleep(std::int32_t ms) override { Real().Sleep(ms); }

 protected:
  static platform::FileSystem& Real() { return platform::SystemFileSystem(); }
};

// The real system, calling `watch` on the worker after every write to a file
// the job created, with the bytes written to such files so far: a look at
// the disk, or a change to it, at a known point of a running job.
class WatchWrites final : public ForwardingSystem {
 public:
  explicit WatchWrites(std::function<void(std::int64_t written)> watch)
      : watch_(std::move(watch)) {}

  platform::CreatedFile CreateOutput(const std::string& path, platform::CreateMode mode,
                                     std::span<const platform::FileIdentity> inputs) override {
    platform::CreatedFile created = Real().CreateOutput(path, mode, inputs);
    if (created.file) created.file = std::make_unique<Watching>(std::move(created.file), *this);
    return created;
  }

 private:
  class Watching final : public ForwardingFile {
   public:
    Watching(std::unique_ptr<platform::File> real, WatchWrites& owner)
        : ForwardingFile(std::move(real)), owner_(owner) {}
    std::int64_t Write(const void* b, std::int64_t n) override {
      const std::int64_t done = real_->Write(b, n);
      if (done > 0) owner_.watch_(owner_.written_ += done);
      return done;
    }

   private:
    WatchWrites& owner_;
  };
  std::function<void(std::int64_t)> watch_;
  std::int64_t written_ = 0;
};

// The real system, except that pauses are counted instead of waited for.
class RecordingSystem final : public ForwardingSystem {
 public:
  int pauses = 0;
  void Sleep(std::int32_t) override { ++pauses; }
};

}  // namespace corvelle::test
