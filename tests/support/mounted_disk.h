#pragma once
// A real filesystem mounted for one test: a tmpfs of a given size, or a FAT32,
// XFS (with reflink) or btrfs image on a loop device. All need root; the
// images also need their mkfs and the kernel's filesystem. When one cannot be
// had, `Why()` says so for a clean skip.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvelle::test {

class MountedDisk {
 public:
  // Mounts a tmpfs of `size` (as mount's size= option takes it) at `at`.
  static MountedDisk Tmpfs(const std::filesystem::path& at, const std::string& size);
  // Makes a sparse image of `bytes` beside `at`, formats it FAT32 and mounts
  // it through a loop device at `at`.
  static MountedDisk Fat32(const std::filesystem::path& at, std::int64_t bytes);
  // The same with XFS (mkfs.xfs -m reflink=1; at least 300 MiB, sparse) or
  // btrfs: filesystems whose copies share extents.
  static MountedDisk Xfs(const std::filesystem::path& at, std::int64_t bytes);
  static MountedDisk Btrfs(const std::filesystem::path& at, std::int64_t bytes);

  MountedDisk(MountedDisk&& other) noexcept;
  MountedDisk& operator=(MountedDisk&&) = delete;
  MountedDisk(const MountedDisk&) = delete;
  ~MountedDisk();

  bool Mounted() const { return mounted_; }
  // Why the disk is not mounted; "" when it is.
  const std::string& Why() const { return why_; }
  // The mount point as a directory text, with its trailing "/".
  std::string Dir() const { return at_.string() + "/"; }

 private:
  explicit MountedDisk(std::filesystem::path at) : at_(std::move(at)) {}
  static MountedDisk Image(const std::filesystem::path& at, std::int64_t bytes,
                           const std::string& type, std::vector<std::string> mkfs);

  std::filesystem::path at_;
  std::filesystem::path image_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace corvelle::test
