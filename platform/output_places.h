#pragma once
// Places a job's files must not be: the system's own filesystems of devices
// and kernel state, and names that stand for something not a file.
#include <string>

namespace corvelle::platform {

// The type of the mounted filesystem that holds the nearest existing
// directory at or above `path` ("ext4", "devtmpfs"), as `mountinfo` lists
// it; "" when it cannot be told.
std::string FilesystemTypeOf(const std::string& path,
                             const std::string& mountinfo = "/proc/self/mountinfo");

// True for the filesystems of devices and of the kernel's state (devtmpfs,
// proc, sysfs...): what is written there is no file a user keeps.
bool IsSystemFilesystem(const std::string& fsType);

// True when the path, links followed, is a device, a pipe or a socket.
bool IsSpecialFile(const std::string& path);

// What such a path is, for a message: "a pipe", "a character device", "a
// block device", "a socket"; "" for anything else.
std::string SpecialFileKind(const std::string& path);

}  // namespace corvelle::platform
