/*
 * Builds the test disks through factories that return a MountedDisk in any case: each step that
 * fails records its reason and returns the object unmounted. The image kinds share one path, which
 * checks cheap requirements first, then makes the image file, formats it and mounts it by running
 * outside programs. The object owns what was made, so the steps record the image path and the
 * mount as they go, and the destructor undoes just those.
 */
#include "tests/support/mounted_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace corvelle::test {
namespace fs = std::filesystem;

namespace {

// Runs a program with its arguments, its output discarded; true on exit 0.
bool Run(std::vector<std::string> args) {
  // The pointers lead into `args`, which is taken by value so that its strings are writable and
  // outlive the exec; execvp needs the closing null.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  // The child leaves by _exit so that it neither runs the test program's exit handlers nor flushes
  // its copied stdio buffers. A program that cannot be started yields 127, so a missing tool reads
  // as a failure.
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait; without the retry the child's status would be lost.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Lines there read "nodev", a tab and the name, or just a tab and the name, so the type is
// compared with the end of the line.
bool KernelHas(const std::string& type) {
  std::ifstream in("/proc/filesystems");
  std::string line;
  while (std::getline(in, line))
    if (line.size() >= type.size() &&
        line.compare(line.size() - type.size(), type.size(), type) == 0)
      return true;
  return false;
}

}  // namespace

MountedDisk MountedDisk::Tmpfs(const fs::path& at, const std::string& size) {
  MountedDisk disk(at);
  if (::geteuid() != 0) {
    disk.why_ = "needs root to mount a tmpfs";
    return disk;
  }
  fs::create_directories(at);
  if (::mount("corvelle-test", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
    disk.why_ = "cannot mount a tmpfs here";
    return disk;
  }
  // Set only once the mount succeeded, since the destructor unmounts on this flag alone.
  disk.mounted_ = true;
  return disk;
}

MountedDisk MountedDisk::Fat32(const fs::path& at, std::int64_t bytes) {
  return Image(at, bytes, "vfat", {"mkfs.vfat", "-F", "32"});
}

MountedDisk MountedDisk::Xfs(const fs::path& at, std::int64_t bytes) {
  return Image(at, bytes, "xfs", {"mkfs.xfs", "-q", "-f", "-m", "reflink=1"});
}

MountedDisk MountedDisk::Btrfs(const fs::path& at, std::int64_t bytes) {
  return Image(at, bytes, "btrfs", {"mkfs.btrfs", "-q", "-f"});
}

MountedDisk MountedDisk::Image(const fs::path& at, std::int64_t bytes, const std::string& type,
                               std::vector<std::string> mkfs) {
  MountedDisk disk(at);
  if (::geteuid() != 0) {
    disk.why_ = "needs root to mount a loop device";
    return disk;
  }
  if (!fs::exists("/dev/loop-control")) {
    disk.why_ = "no loop devices here";
    return disk;
  }
  if (!KernelHas(type)) {
    disk.why_ = "the kernel has no " + type + " filesystem";
    return disk;
  }
  fs::create_directories(at);
  // For `at` "/tmp/t/disk" the image is "/tmp/t/disk.img", outside the mount point so the mount
  // does not hide it. It is recorded before the file is created, so a later failure still gets it
  // removed.
  disk.image_ = at.parent_path() / (at.filename().string() + ".img");
  {
    const int fd = ::open(disk.image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, bytes) == 0;
    if (fd >= 0) ::close(fd);
    if (!sized) {
      disk.why_ = "cannot make a sparse image of the disk";
      return disk;
    }
  }
  // Copied now because `mkfs` is moved into Run before the message needs the name.
  const std::string tool = mkfs.front();
  mkfs.push_back(disk.image_.string());
  if (!Run(std::move(mkfs))) {
    disk.why_ = tool + " is missing or failed";
    return disk;
  }
  // mount(8) sets the loop device up and has it freed at the unmount.
  if (!Run({"mount", "-t", type, "-o", "loop", disk.image_.string(), at.string()})) {
    disk.why_ = "cannot mount the " + type + " image on a loop device";
    return disk;
  }
  disk.mounted_ = true;
  return disk;
}

MountedDisk::MountedDisk(MountedDisk&& other) noexcept
    : at_(std::move(other.at_)),
      image_(std::move(other.image_)),
      mounted_(other.mounted_),
      why_(std::move(other.why_)) {
  // The source must give up both duties, or its destructor would unmount and delete the disk the
  // new object now owns.
  other.mounted_ = false;
  other.image_.clear();
}

MountedDisk::~MountedDisk() {
  // Detached: a program the test ran may still hold a file there a moment.
  if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  // Removal reports into `ec`, as a destructor must not throw; the mount directory itself stays.
  std::error_code ec;
  if (!image_.empty()) fs::remove(image_, ec);
}

}  // namespace corvelle::test
