#pragma once
// Sees the bytes a run reads while they pass through memory: a checksum
// taken in the same pass. A run with an observer is never copied inside the
// system.
#include <cstdint>

namespace corvelle::engine {

class TByteObserver {
 public:
  virtual ~TByteObserver() = default;
  // `count` bytes read at `offset` of the file the observer watches, in the
  // order the file holds them.
  virtual void Bytes(std::int64_t offset, const char* data, std::int64_t count) = 0;
};

}  // namespace corvelle::engine
