#pragma once
// The progress bar holds int values. A job of more blocks than that (a source
// past 16 TiB) shows its blocks in equal groups, so that the bar still runs
// from empty to full.
#include <cstdint>

namespace corvelle::ui {

class TBarScale {
 public:
  TBarScale() = default;
  // A job without blocks gets an empty bar of one step.
  explicit TBarScale(std::int64_t blocks);

  int Maximum() const { return maximum_; }
  // The bar's value once `done` blocks are counted; never past the maximum,
  // and the maximum exactly when every block is.
  int ValueFor(std::int64_t done) const;

 private:
  std::int64_t blocks_ = 1;
  std::int64_t perStep_ = 1;
  int maximum_ = 1;
};

}  // namespace corvelle::ui
