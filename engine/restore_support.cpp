#include "engine/restore_support.h"

#include <algorithm>

#include "engine/errors.h"
#include "platform/paths.h"

namespace corvelle::engine {

TRestoreOutput::~TRestoreOutput() {
  // Not closed: the restore did not complete, and a part of the file is no file.
  if (file_) {
    file_->Close();
    file_.reset();
    ctx_.Fs().Remove(path_);
  }
}

bool TRestoreOutput::Fail(const std::string& text) {
  ctx_.AskUser(text + "\n\rRestore canceled.", TAskKind::Error);
  ctx_.SetResultCode(kResultRestoreFailed);
  return false;
}

bool TRestoreOutput::CheckDirectory(const std::string& directory) {
  if (ctx_.Fs().DirectoryExists(directory)) return true;
  return Fail("The destination directory " + (directory.empty() ? std::string("(none)") : directory) +
              " does not exist.");
}

bool TRestoreOutput::Create(const std::string& path, const TVolumeSetName& set,
                            const std::string& pickedPath) {
  platform::FileSystem& fs = ctx_.Fs();
  if (ctx_.Job().SecureMode && fs.FileExists(path)) throw ENoOverwrite(kRestoreExistsMessage);
  if (const auto existing = fs.Identity(path)) {
    bool isInput = fs.Identity(pickedPath) == existing;
    for (std::int64_t v = 1; !isInput && fs.FileExists(set.PathOf(v)); ++v)
      isInput = fs.Identity(set.PathOf(v)) == existing;
    if (isInput) return Fail("The restored file " + path + " would overwrite a volume of the set.");
  }
  path_ = path;
  file_ = fs.Create(path);
  if (!file_) return Fail("The restored file " + path + " cannot be created.");
  identity_ = file_->Identity();
  return true;
}

bool TRestoreOutput::CheckNotOutput(platform::File& volume, const std::string& volumePath) {
  if (!identity_ || volume.Identity() != identity_) return true;
  return Fail("The volume " + volumePath + " is the restored file itself.");
}

bool TRestoreOutput::Write(const char* data, std::int64_t count) {
  if (file_->Write(data, count) == count) return true;
  return Fail("The restored file " + path_ + " cannot be written; the destination disk may be full.");
}

bool TRestoreOutput::Close() {
  if (!file_) return true;
  const bool closed = file_->Close();
  file_.reset();
  if (!closed) ctx_.Fs().Remove(path_);
  return closed || Fail("The restored file " + path_ + " cannot be written; the destination disk may be full.");
}

TVolumeCopy CopyVolumeData(TJobContext& ctx, platform::File& volume, std::int64_t dataLength,
                           TRestoreOutput& output, std::vector<char>& buffer) {
  if (!volume.SeekTo(0)) throw EUnHandled(kUnhandledMessage);
  TVolumeCopy copy;
  const auto blockSize = static_cast<std::int64_t>(buffer.size());
  for (;;) {
    ctx.StopPoint();
    std::int64_t n = volume.Read(buffer.data(), blockSize);
    if (n < 0) n = 0;
    const std::int64_t data = std::clamp<std::int64_t>(dataLength - copy.read, 0, n);
    if (data > 0 && !output.Write(buffer.data(), data)) {
      copy.outputOk = false;
      return copy;
    }
    copy.read += n;
    copy.written += data;
    ctx.StepProgress();
    if (n < blockSize) return copy;
  }
}

}  // namespace corvelle::engine
