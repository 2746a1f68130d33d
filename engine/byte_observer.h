#pragma once
// Sees the bytes of a run while they pass through memory: a checksum taken
// in the same pass. A run with an observer is never copied inside the system.
#include <cstdint>

namespace corvelle::engine {

class TByteObserver {
 public:
  virtual ~TByteObserver() = default;
  // `count` bytes at `offset` of the file the observer watches: bytes read
  // from a source, or bytes stored in a target. Offsets follow on from each
  // other, except after a split cut its volume back when a disk filled: then
  // an offset is lower than one seen before.
  virtual void Bytes(std::int64_t offset, const char* data, std::int64_t count) = 0;
};

}  // namespace corvelle::engine
