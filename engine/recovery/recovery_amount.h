#pragma once
// How many recovery volumes a split asks for: a count, or a percentage of
// the data volumes rounded up. 0 writes none.
#include <cstdint>

namespace corvelle::engine {

struct TRecoveryAmount {
  std::int64_t value = 0;
  bool percent = false;

  bool None() const { return value == 0; }
  std::int64_t CountFor(std::int64_t dataVolumes) const {
    return percent ? (dataVolumes * value + 99) / 100 : value;
  }
  bool operator==(const TRecoveryAmount&) const = default;
};

}  // namespace corvelle::engine
