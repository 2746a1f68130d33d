#pragma once
// A classes hive that can still be read but takes no change: the registry
// layer locks a hive through ".<hive file name>.lock" beside it before every
// change, and a directory in that place makes the lock, and so the change,
// fail (also for root, whom file modes do not stop).
#include <filesystem>

#include "platform/paths.h"
#include "platform/registry.h"

namespace corvelle::test {

inline void BlockClassesHiveChanges() {
  const std::string hive = platform::HiveFilePath(platform::Hive::ClassesRoot);
  const std::string lock =
      platform::DirectoryPrefix(hive) + "." + platform::FileNamePart(hive) + ".lock";
  std::filesystem::remove(lock);  // left by an earlier change
  std::filesystem::create_directories(lock);
}

}  // namespace corvelle::test
