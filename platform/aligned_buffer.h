#pragma once
// A buffer that starts on a page boundary. Reads and writes through one such
// buffer run at the speed of the page cache; a buffer from the general heap
// of the same size measured about half as fast.
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace corvelle::platform {

class AlignedBuffer {
 public:
  // At least `size` bytes, rounded up to whole pages.
  explicit AlignedBuffer(std::size_t size);

  char* Data() const { return data_.get(); }
  std::size_t Size() const { return size_; }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> data_;
  std::size_t size_ = 0;
};

}  // namespace corvelle::platform
