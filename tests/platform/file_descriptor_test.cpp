#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace corvelle::platform {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesOnEveryWayOutAndHandsOverOnce) {
  int raw = -1;
  {
    FileDescriptor fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    raw = fd.Get();
    FileDescriptor moved(std::move(fd));
    EXPECT_FALSE(fd);  // NOLINT(bugprone-use-after-move): what a move leaves is the point
    EXPECT_EQ(moved.Get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw)) << "closed when its owner went";

  FileDescriptor kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int released = kept.Release();
  EXPECT_FALSE(kept);
  EXPECT_TRUE(IsOpen(released));
  FileDescriptor again(released);
  // A failure's errno survives the close on the way out.
  errno = ENOSPC;
  again.Reset();
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(IsOpen(released));
  EXPECT_TRUE(again.Close()) << "nothing held, nothing to fail";
}

}  // namespace
}  // namespace corvelle::platform
