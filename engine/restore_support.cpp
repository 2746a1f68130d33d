#include "engine/restore_support.h"

#include <algorithm>
#include <cerrno>

#include "engine/checksum_list.h"
#include "engine/errors.h"
#include "engine/split_support.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/stream_files.h"

namespace corvelle::engine {

namespace {

// True when two paths name one entry: the same text, or the same directory
// entry through another spelling of its directory.
bool SameEntry(platform::FileSystem& fs, const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (platform::FileNamePart(a) != platform::FileNamePart(b)) return false;
  const auto dirA =
      fs.Identity(platform::DirectoryPrefix(a).empty() ? "." : platform::DirectoryPrefix(a));
  const auto dirB =
      fs.Identity(platform::DirectoryPrefix(b).empty() ? "." : platform::DirectoryPrefix(b));
  return dirA && dirA == dirB;
}

}  // namespace

TRestoreOutput::~TRestoreOutput() { Discard(); }

void TRestoreOutput::Discard() {
  if (!file_) return;
  file_ = nullptr;
  // What reached standard output has left: nothing to take back.
  if (stream_) return stream_.reset();
  ctx_.Fs().DiscardPending(pending_);
}

bool TRestoreOutput::Fail(const std::string& text) {
  Discard();
  ctx_.AskUser(text + "\n\rRestore canceled.", TAskKind::Error);
  ctx_.SetResultCode(kResultRestoreFailed);
  return false;
}

bool TRestoreOutput::CheckDirectory(const std::string& directory) {
  if (ctx_.Job().ToStream || ctx_.Fs().DirectoryExists(directory)) return true;
  return Fail("The destination directory " +
              (directory.empty() ? std::string("(none)") : directory) + " does not exist.");
}

std::string TRestoreOutput::Directory() const { return platform::DirectoryPrefix(path_); }

std::int64_t RoomToAllocate(std::int64_t sourceSize, std::int64_t firstDataLength, bool shared) {
  if (!shared) return sourceSize;
  // Each volume's data are whole blocks but for the last, partial one, which
  // the filesystem cannot share: a block a volume bounds the room.
  const std::int64_t perVolume = std::max<std::int64_t>(firstDataLength, kBlockSize);
  const std::int64_t volumes = (sourceSize + perVolume - 1) / perVolume;
  return std::min(sourceSize, std::max<std::int64_t>(volumes, 1) * kBlockSize);
}

bool TRestoreOutput::CreateStream(const TVolumeSetName& set, const std::string& pickedPath) {
  platform::FileSystem& fs = ctx_.Fs();
  path_ = "standard output";
  stream_ = platform::OpenStandardOutput();
  if (!stream_)
    return Fail("Standard output cannot be written: " + platform::SystemErrorText(errno));
  // Standard output sent into one of the set's own files (>> a_#2.vol).
  const auto identity = stream_->Identity();
  bool isVolume = identity && identity == fs.Identity(pickedPath);
  for (std::int64_t v = 1; identity && !isVolume && fs.FileExists(set.PathOf(v)); ++v)
    isVolume = identity == fs.Identity(set.PathOf(v));
  if (isVolume) {
    stream_.reset();
    return Fail("Standard output is a volume of the set.");
  }
  file_ = stream_.get();
  return true;
}

bool TRestoreOutput::Create(const std::string& path, const TVolumeSetName& set,
                            const std::string& pickedPath, std::int64_t size) {
  platform::FileSystem& fs = ctx_.Fs();
  if (ctx_.Job().ToStream) return CreateStream(set, pickedPath);
  const bool secure = ctx_.Job().SecureMode;
  // Any entry at the name counts, a dangling link included. Told now, before
  // anything is copied; the final rename tests again in the same step.
  if (secure && fs.EntryIdentity(path)) {
    ctx_.SetFailure(path, EEXIST);
    throw ENoOverwrite(kRestoreExistsMessage);
  }
  const std::string refused = "The restored file " + path + " would overwrite a volume of the set.";
  // A volume that is missing now may be inserted later.
  if (set.HasVolumeForm(fs, path)) return Fail(refused);
  // Nor is the set's checksum list replaced, whichever kind, present or not.
  std::vector<platform::FileIdentity> lists;
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    for (const TChecksumKind kind : {TChecksumKind::Xxh128, TChecksumKind::Sha256}) {
      const std::string list = ChecksumListPath(set, method, kind);
      if (const auto id = fs.Identity(list)) lists.push_back(*id);
      if (SameEntry(fs, list, path))
        return Fail("The restored file " + path + " would overwrite the checksum list of the set.");
    }
  }
  std::vector<platform::FileIdentity> inputs;
  if (const auto picked = fs.Identity(pickedPath)) inputs.push_back(*picked);
  for (std::int64_t v = 1; fs.FileExists(set.PathOf(v)); ++v)
    if (const auto id = fs.Identity(set.PathOf(v))) inputs.push_back(*id);
  inputs.insert(inputs.end(), lists.begin(), lists.end());
  if (const auto existing = fs.Identity(path);
      existing && std::find(inputs.begin(), inputs.end(), *existing) != inputs.end())
    return Fail(refused);

  // Told now rather than after the whole copy, when the rename would fail.
  if (fs.DirectoryExists(path))
    return Fail("The restored file " + path +
                " cannot be created: " + platform::SystemErrorText(EISDIR) + ".");
  path_ = path;
  // Unnamed where the filesystem allows; else a hidden temporary left by a
  // killed run is replaced, and one that another running restore holds is not.
  pending_ = fs.CreatePending(path);
  switch (pending_.status) {
    case platform::CreateStatus::Created:
      file_ = pending_.file.get();
      identity_ = pending_.identity;
      // Allocated in one piece rather than block by block as the data comes
      // (on ext4 about a quarter of a restore's time); the file's size still
      // grows only with what is written. The size comes from a record, so it
      // is never taken beyond the room the drive has.
      if (size > 0 && size <= fs.DriveFreeBytes(path)) {
        file_->Reserve(size);
        reserved_ = size;
      }
      return true;
    case platform::CreateStatus::Locked:
      return Fail("The restored file " + path + " is being restored by another job.");
    case platform::CreateStatus::Failed:
      return Fail("The restored file " + path +
                  " cannot be created: " + platform::SystemErrorText(pending_.error) + ".");
    default:
      return Fail("The restored file " + path + " cannot be created: " + pending_.hiddenPath +
                  " is in the way.");
  }
}

bool TRestoreOutput::CheckNotOutput(platform::File& volume, const std::string& volumePath) {
  if (!identity_ || volume.Identity() != identity_) return true;
  return Fail("The volume " + volumePath + " is the restored file itself.");
}

TRunResult TRestoreOutput::CopyIn(TRunCopier& copier, const TRunSource& from, std::int64_t count,
                                  bool shared) {
  const TRunResult moved = copier.Copy(from, {*file_, written_, shared}, count);
  written_ += moved.stored;
  return moved;
}

bool TRestoreOutput::WriteFailed() {
  const int error = file_->LastError();
  // A reader that left (| head) wants no more: the restore ends without a word.
  if (stream_ && error == EPIPE) {
    Discard();
    ctx_.SetResultCode(kResultRestoreFailed);
    return false;
  }
  return Fail("The restored file " + path_ + " cannot be written: " +
              platform::SystemErrorText(error != 0 ? error : ENOSPC) + ".");
}

std::unique_ptr<platform::File> TRestoreOutput::OpenForReading() {
  if (!file_ || stream_) return nullptr;
  // An unnamed file is reached through its descriptor.
  const std::string path = !pending_.hiddenPath.empty()
                               ? pending_.hiddenPath
                               : "/proc/self/fd/" + std::to_string(file_->Descriptor());
  std::unique_ptr<platform::File> file = ctx_.Fs().OpenRead(path);
  if (!file || file->Identity() != identity_) return nullptr;
  return file;
}

bool TRestoreOutput::Close() {
  if (!file_) return true;
  if (stream_) {
    if (!file_->Close()) return WriteFailed();
    file_ = nullptr;
    return true;
  }
  // Only media a user can take away are written out before the restore
  // reports its end; a fixed disk is left to the kernel's write-back.
  platform::FileSystem& fs = ctx_.Fs();
  const bool removable = fs.IsRemovable(path_);
  // Room set aside that the data did not take is given back.
  if (written_ < reserved_ && !file_->Truncate(written_)) return WriteFailed();
  // Set last, once no write can move the time on. An age the split could not
  // read (-1) leaves the time of the restore.
  if (ctx_.Job().KeepTime)
    if (const auto moment = platform::FromDosDateTime(age_))
      if (!file_->SetLastWriteTime(*moment)) return WriteFailed();
  if (removable && !file_->Flush()) return WriteFailed();
  const bool secure = ctx_.Job().SecureMode;
  // Named while still open: the name goes to the file written, never to one
  // put at a temporary's name meanwhile.
  const int moved = fs.NamePending(
      pending_, path_, secure ? platform::CreateMode::Exclusive : platform::CreateMode::Replace);
  if (moved == 0) {
    const bool closed = file_->Close();
    file_ = nullptr;
    pending_.file.reset();
    // The new name must reach the medium too.
    const int flushed = !closed ? EIO : removable ? fs.FlushDrive(path_) : 0;
    if (flushed == 0) return true;
    platform::RemoveIfSame(fs, path_, identity_);
    return Fail("The restored file " + path_ +
                " cannot be written: " + platform::SystemErrorText(flushed) + ".");
  }
  Discard();
  if (secure && moved == EEXIST) {
    ctx_.SetFailure(path_, EEXIST);
    throw ENoOverwrite(kRestoreExistsMessage);
  }
  if (moved == ESTALE)
    return Fail("The restored file " + path_ +
                " was not given its name: its temporary file was replaced by another program.");
  return Fail("The restored file " + path_ +
              " cannot be given its name: " + platform::SystemErrorText(moved) + ".");
}

}  // namespace corvelle::engine
