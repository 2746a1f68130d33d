#include "engine/restore_support.h"

#include <algorithm>
#include <cerrno>

#include "engine/errors.h"
#include "engine/split_support.h"
#include "platform/paths.h"

namespace corvelle::engine {

std::string RestoreTemporaryFor(const std::string& path) {
  return platform::DirectoryPrefix(path) + "." + platform::FileNamePart(path) + ".corvelle-part";
}

TRestoreOutput::~TRestoreOutput() { Discard(); }

void TRestoreOutput::Discard() {
  if (!file_) return;
  file_->Close();
  file_.reset();
  ctx_.Fs().Remove(temporary_);
}

bool TRestoreOutput::Fail(const std::string& text) {
  Discard();
  ctx_.AskUser(text + "\n\rRestore canceled.", TAskKind::Error);
  ctx_.SetResultCode(kResultRestoreFailed);
  return false;
}

bool TRestoreOutput::CheckDirectory(const std::string& directory) {
  if (ctx_.Fs().DirectoryExists(directory)) return true;
  return Fail("The destination directory " +
              (directory.empty() ? std::string("(none)") : directory) + " does not exist.");
}

bool TRestoreOutput::Create(const std::string& path, const TVolumeSetName& set,
                            const std::string& pickedPath, std::int64_t size) {
  platform::FileSystem& fs = ctx_.Fs();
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
  std::vector<platform::FileIdentity> inputs;
  if (const auto picked = fs.Identity(pickedPath)) inputs.push_back(*picked);
  for (std::int64_t v = 1; fs.FileExists(set.PathOf(v)); ++v)
    if (const auto id = fs.Identity(set.PathOf(v))) inputs.push_back(*id);
  if (const auto existing = fs.Identity(path);
      existing && std::find(inputs.begin(), inputs.end(), *existing) != inputs.end())
    return Fail(refused);

  // Told now rather than after the whole copy, when the rename would fail.
  if (fs.DirectoryExists(path))
    return Fail("The restored file " + path +
                " cannot be created: " + platform::SystemErrorText(EISDIR) + ".");
  path_ = path;
  temporary_ = RestoreTemporaryFor(path);
  // A temporary left by a killed run is replaced; one that another running
  // restore holds is not.
  platform::CreatedFile created =
      fs.CreateOutput(temporary_, platform::CreateMode::Replace, inputs);
  switch (created.status) {
    case platform::CreateStatus::Created:
      file_ = std::move(created.file);
      identity_ = file_->Identity();
      // Allocated in one piece rather than block by block as the data comes
      // (on ext4 about a quarter of a restore's time); the file's size still
      // grows only with what is written. The size comes from a record, so it
      // is never taken beyond the room the drive has.
      if (size > 0 && size <= fs.DriveFreeBytes(temporary_)) {
        file_->Reserve(size);
        reserved_ = size;
      }
      return true;
    case platform::CreateStatus::Locked:
      return Fail("The restored file " + path + " is being restored by another job.");
    case platform::CreateStatus::Failed:
      return Fail("The restored file " + path +
                  " cannot be created: " + platform::SystemErrorText(created.error) + ".");
    default:
      return Fail("The restored file " + path + " cannot be created: " + temporary_ +
                  " is in the way.");
  }
}

bool TRestoreOutput::CheckNotOutput(platform::File& volume, const std::string& volumePath) {
  if (!identity_ || volume.Identity() != identity_) return true;
  return Fail("The volume " + volumePath + " is the restored file itself.");
}

bool TRestoreOutput::Write(const char* data, std::int64_t count) {
  const std::int64_t stored = file_->SeekTo(written_) ? file_->Write(data, count) : -1;
  if (stored > 0) written_ += stored;
  return stored == count || WriteFailed();
}

TRunResult TRestoreOutput::CopyIn(TRunCopier& copier, const TRunSource& from, std::int64_t count) {
  const TRunResult moved = copier.Copy(from, {*file_, written_}, count);
  written_ += moved.stored;
  return moved;
}

bool TRestoreOutput::WriteFailed() {
  const int error = file_->LastError();
  return Fail("The restored file " + path_ + " cannot be written: " +
              platform::SystemErrorText(error != 0 ? error : ENOSPC) + ".");
}

bool TRestoreOutput::Close() {
  if (!file_) return true;
  // Only media a user can take away are written out before the restore
  // reports its end; a fixed disk is left to the kernel's write-back.
  platform::FileSystem& fs = ctx_.Fs();
  const bool removable = fs.IsRemovable(path_);
  // Room set aside that the data did not take is given back.
  if (written_ < reserved_ && !file_->Truncate(written_)) return WriteFailed();
  if ((removable && !file_->Flush()) || !file_->Close()) return WriteFailed();
  const bool secure = ctx_.Job().SecureMode;
  const int moved = fs.MoveIntoPlace(
      temporary_, path_, secure ? platform::CreateMode::Exclusive : platform::CreateMode::Replace);
  if (moved == 0) {
    file_.reset();
    // The new name must reach the medium too.
    const int flushed = removable ? fs.FlushDrive(path_) : 0;
    if (flushed == 0) return true;
    fs.Remove(path_);
    return Fail("The restored file " + path_ +
                " cannot be written: " + platform::SystemErrorText(flushed) + ".");
  }
  Discard();
  if (secure && moved == EEXIST) {
    ctx_.SetFailure(path_, EEXIST);
    throw ENoOverwrite(kRestoreExistsMessage);
  }
  return Fail("The restored file " + path_ +
              " cannot be given its name: " + platform::SystemErrorText(moved) + ".");
}

}  // namespace corvelle::engine
