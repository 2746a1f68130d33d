// libFuzzer target: a whole restore of a crafted set of one to three volumes
// in a fresh folder, with the user's answers, the free space and the room for
// the output taken from the input too. Whatever the volumes say, the restore
// writes nothing but DESTDIR/<plain name>, changes no volume, leaves no
// temporary behind, and a restore that reports itself complete wrote exactly
// the data parts of its volumes, in order.
//
// With flag 16 the set gets one or two recovery volumes, written by the real
// writer from the crafted volumes; then volumes are lost and bytes of the
// recovery volumes (their records included) changed as the input says. A
// restore that rebuilds from them must still give exactly the data parts of
// the volumes as they were, or fail and leave nothing.
//
// Input: flags (32: the volumes are on removable media, where a restore may
// skip a missing one and rebuild it at the end), answers, free space, output
// room, volume count, then per
// volume a two-byte length (little-endian) and that many bytes; with flag 16
// then a byte of losses (bit i: file i, data volumes first) and pairs of a
// two-byte offset into a recovery volume and a byte to xor there.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/job_context.h"
#include "engine/operations.h"
#include "engine/recovery/recovery_restore.h"
#include "engine/recovery/recovery_writer.h"
#include "engine/volume_format.h"
#include "platform/paths.h"
#include "tests/support/job_builders.h"
#include "tests/support/recording_system.h"

namespace {

using namespace corvelle;
namespace fs = std::filesystem;

// Aborts, naming the check, when it does not hold.
#define Check(holds) CheckAt((holds), #holds, __LINE__)
void CheckAt(bool holds, const char* what, int line) {
  if (holds) return;
  std::fprintf(stderr, "restore_fuzz.cpp:%d: %s does not hold\n", line, what);
  std::abort();
}

std::vector<char> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Answers from the input's bits, Cancel once they are used up, so that every
// run ends.
class FuzzUser final : public engine::TUserCalls {
 public:
  explicit FuzzUser(std::uint8_t answers) : answers_(answers) {}
  void SetProgressMax(std::int64_t) override {}
  void StepProgressBy(std::int64_t) override {}
  // A set bit answers OK, or Skip where a disk may be skipped.
  engine::TAnswer AskUser(const std::string&, engine::TAskKind kind) override {
    const bool ok = asked_ < 8 && ((answers_ >> asked_) & 1) != 0;
    ++asked_;
    if (!ok) return engine::TAnswer::Cancel;
    return kind == engine::TAskKind::SkippableDisk ? engine::TAnswer::Skip : engine::TAnswer::Ok;
  }

 private:
  std::uint8_t answers_;
  int asked_ = 0;
};

// This thread plays the user-interface thread too.
class InlineHandOver final : public engine::TUiHandOver {
 public:
  void RunAndWait(const std::function<void()>& call) override { call(); }
  void Post(std::function<void()> call) override { call(); }
  void StartTicking(std::chrono::milliseconds, std::function<void()>) override {}
  void StopTicking() override {}
};

// The real files, with the free space the input says and an output disk
// that takes only so many bytes.
class FuzzSystem final : public test::ForwardingSystem {
 public:
  FuzzSystem(std::int64_t freeBytes, std::int64_t room, bool removable)
      : free_(freeBytes), room_(room), removable_(removable) {}
  std::int64_t DriveFreeBytes(const std::string&) override { return free_; }
  bool IsRemovable(const std::string&) override { return removable_; }
  void Sleep(std::int32_t) override {}
  platform::CreatedFile CreateOutput(const std::string& path, platform::CreateMode mode,
                                     std::span<const platform::FileIdentity> inputs) override {
    platform::CreatedFile created = Real().CreateOutput(path, mode, inputs);
    if (created.file && room_ >= 0)
      created.file = std::make_unique<Small>(std::move(created.file), room_);
    return created;
  }

 private:
  class Small final : public test::ForwardingFile {
   public:
    Small(std::unique_ptr<platform::File> real, std::int64_t room)
        : ForwardingFile(std::move(real)), room_(room) {}
    std::int64_t Write(const void* b, std::int64_t n) override {
      if (room_ <= 0) {
        full_ = true;
        return -1;
      }
      const std::int64_t done = real_->Write(b, std::min(n, room_));
      if (done > 0) room_ -= done;
      return done;
    }
    int LastError() const override { return full_ ? ENOSPC : real_->LastError(); }

   private:
    std::int64_t room_;
    bool full_ = false;
  };
  std::int64_t free_;
  std::int64_t room_;
  bool removable_;
};

const fs::path& Root() {
  static const fs::path root = [] {
    std::string base = (fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string()) +
                       "/corvelle-restore-fuzz-XXXXXX";
    Check(::mkdtemp(base.data()) != nullptr);
    // Gone again when the run ends.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Root(), ignored);
    });
    return fs::path(base);
  }();
  return root;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The data part of a volume: every byte before its record.
std::optional<std::vector<char>> DataOf(const fs::path& path) {
  auto file = platform::SystemFileSystem().OpenRead(path.string());
  if (!file) return std::nullopt;
  const engine::TRecordRead read = engine::ReadVolumeRecord(*file);
  if (read.status != engine::TRecordStatus::Ok) return std::nullopt;
  std::vector<char> bytes = Bytes(path);
  bytes.resize(static_cast<std::size_t>(read.record.DataLength()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t flags = data[0];
  const bool single = flags & 1;
  const bool secure = flags & 2;
  const bool intoVolumes = flags & 4;
  const bool pickSecond = flags & 8;
  const bool recovery = flags & 16;
  // As from removable media: a missing volume may be skipped.
  const bool removable = flags & 32;
  const std::int64_t freeBytes = data[2] == 255 ? -1 : std::int64_t{data[2]} * 4096;
  const std::int64_t room = data[3] == 0 ? -1 : std::int64_t{data[3]} * 512;
  const int count = 1 + data[4] % 3;

  std::error_code ec;
  fs::remove_all(Root() / "run", ec);
  const fs::path vols = Root() / "run" / "vols";
  const fs::path dest = intoVolumes ? vols : Root() / "run" / "dest";
  fs::create_directories(vols);
  fs::create_directories(dest);

  std::vector<std::string> volumeNames;
  std::vector<std::vector<char>> volumes;
  std::size_t at = 5;
  for (int v = 1; v <= count; ++v) {
    std::size_t length = 0;
    if (at + 2 <= size) length = (data[at] | (std::size_t{data[at + 1]} << 8)) % 20000;
    at = std::min(at + 2, size);
    length = std::min(length, size - at);
    volumes.emplace_back(reinterpret_cast<const char*>(data + at),
                         reinterpret_cast<const char*>(data + at + length));
    at += length;
    volumeNames.push_back("d" + std::string(single ? "_#" : "") + std::to_string(v) + ".vol");
    Put(vols / volumeNames.back(), volumes.back());
  }
  // The data parts as the split gave them, before anything is lost.
  std::vector<std::optional<std::vector<char>>> parts;
  for (const std::string& name : volumeNames) parts.push_back(DataOf(vols / name));
  if (recovery) {
    const engine::TRecoveryWrite request{
        (vols / "d.vol").string(),
        single ? engine::TMethod::SingleFile : engine::TMethod::MultiFile,
        count,
        {1 + (data[1] >> 7), false},
        true,
        {}};
    const engine::TRecoveryWritten written =
        engine::WriteRecoveryVolumes(platform::SystemFileSystem(), request, {});
    std::vector<std::string> names = volumeNames;
    for (const std::string& path : written.paths) names.push_back(fs::path(path).filename());
    const std::uint8_t losses = at < size ? data[at++] : 0;
    for (std::size_t i = 0; i < names.size() && i < 8; ++i)
      if (losses & (1u << i)) fs::remove(vols / names[i], ec);
    for (; at + 3 <= size && !written.paths.empty(); at += 3) {
      const fs::path target = written.paths[data[at] % written.paths.size()];
      std::vector<char> bytes = Bytes(target);
      if (bytes.empty()) continue;
      bytes[(data[at + 1] | (std::size_t{data[at + 2]} << 8)) % bytes.size()] ^=
          static_cast<char>(data[at] | 1);
      Put(target, bytes);
    }
    for (std::size_t v = 0; v < volumes.size(); ++v) volumes[v] = Bytes(vols / volumeNames[v]);
  }
  const std::vector<std::string> before = Names(dest);
  const std::vector<std::string> volumesBefore = Names(vols);

  engine::TSplitJob job = test::RestoreJobOf(
      single, (vols / volumeNames[pickSecond && count > 1 ? 1 : 0]).string(), dest.string() + "/");
  job.SecureMode = secure;
  engine::TJobShared shared;
  shared.JobState = job.Operation;  // as the commands set it
  FuzzUser user(data[1]);
  InlineHandOver handOver;
  FuzzSystem system(freeBytes, room, removable);
  engine::TJobContext ctx(job, shared, user, handOver, system);
  {
    // As the worker runs it: the rebuild first, then the restore.
    engine::TRestoreRebuild rebuild(ctx);
    if (rebuild.Prepare()) {
      if (single)
        engine::RestoreSingleFile(ctx);
      else
        engine::RestoreMultiFile(ctx);
    }
  }

  // No volume changed.
  for (int v = 0; v < count; ++v) Check(Bytes(vols / volumeNames[v]) == volumes[v]);
  if (!intoVolumes) Check(Names(vols) == volumesBefore);
  // Nothing anywhere but the folders and what was in them, and at most one
  // new file in DESTDIR: no temporary, no path outside.
  Check(Names(Root() / "run") == (intoVolumes ? std::vector<std::string>{"vols"}
                                              : std::vector<std::string>{"dest", "vols"}));
  const std::vector<std::string> after = Names(dest);
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  Check(added.size() <= 1);
  Check(after.size() == before.size() + added.size());
  for (const std::string& name : added) {
    Check(platform::IsPlainFileName(name));
    Check(fs::is_regular_file(fs::symlink_status(dest / name)));
  }

  const bool complete =
      shared.JobState == engine::kJobComplete && shared.ResultCode == engine::kResultNone;
  if (complete) {
    // Restored to the name the volumes record, from their data parts in order.
    Check(added.size() == 1);
    const std::vector<char> out = Bytes(dest / added[0]);
    std::vector<char> expected;
    for (int v = 0; v < count && expected.size() < out.size(); ++v) {
      const auto& part = parts[v];
      Check(part.has_value());
      expected.insert(expected.end(), part->begin(), part->end());
    }
    Check(out == expected);
  } else {
    Check(added.empty());
  }
  return 0;
}
