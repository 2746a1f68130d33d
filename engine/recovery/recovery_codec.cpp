/*
 * Turns a choice of shards into table-driven matrix products over GF(2^8). TErasureCode holds a
 * matrix whose first k rows are the identity, so data shards stand for themselves and each later
 * row gives one parity shard. Encoder takes the parity rows as they are, Rebuilder derives rows
 * from an inverse, and both expand them into the tables of a TShardTransform for Run to apply.
 * Callers must pass Run their buffers in the order of Sources() and Targets().
 */
#include "engine/recovery/recovery_codec.h"

#include <isa-l/erasure_code.h>

#include <algorithm>
#include <stdexcept>

#include "platform/shared_library.h"

namespace corvelle::engine {
namespace {

// The erasure code is libisal's, loaded with the first code a job makes: a
// set without recovery volumes never loads it.
struct TIsal {
  platform::TSharedLibrary library{CORVELLE_LIBISAL_SONAME};
  CORVELLE_LIBRARY_FUNCTION(ec_encode_data);
  CORVELLE_LIBRARY_FUNCTION(ec_init_tables);
  CORVELLE_LIBRARY_FUNCTION(gf_gen_cauchy1_matrix);
  CORVELLE_LIBRARY_FUNCTION(gf_invert_matrix);
  CORVELLE_LIBRARY_FUNCTION(gf_mul);
};
const TIsal& Isal() { return platform::LoadedOnce<TIsal>(); }

}  // namespace

void TShardTransform::Run(std::size_t length, unsigned char* const* sources,
                          unsigned char* const* targets) const {
  // The length is narrowed to int below, so one call must stay within INT_MAX bytes; longer shards
  // need several calls.
  if (targets_.empty() || length == 0) return;
  Isal().ec_encode_data(static_cast<int>(length), static_cast<int>(sources_.size()),
                        static_cast<int>(targets_.size()),
                        const_cast<unsigned char*>(tables_.data()),
                        const_cast<unsigned char**>(sources), const_cast<unsigned char**>(targets));
}

TErasureCode::TErasureCode(int dataShards, int parityShards) : k_(dataShards), p_(parityShards) {
  if (k_ < 1 || p_ < 1 || k_ + p_ > 255) throw std::invalid_argument("erasure code shape");
  matrix_.resize(static_cast<std::size_t>((k_ + p_) * k_));
  Isal().gf_gen_cauchy1_matrix(matrix_.data(), k_ + p_, k_);
}

TShardTransform TErasureCode::Encoder() const {
  TShardTransform t;
  for (int i = 0; i < k_; ++i) t.sources_.push_back(i);
  for (int r = 0; r < p_; ++r) t.targets_.push_back(k_ + r);
  // ISA-L wants 32 table bytes per coefficient. With k = 4 and p = 2 that is 256 bytes, and the
  // parity rows start at byte 16 of the matrix, past the four identity rows.
  t.tables_.resize(static_cast<std::size_t>(32 * k_ * p_));
  Isal().ec_init_tables(k_, p_,
                        const_cast<unsigned char*>(&matrix_[static_cast<std::size_t>(k_ * k_)]),
                        t.tables_.data());
  return t;
}

std::optional<TShardTransform> TErasureCode::Rebuilder(std::span<const int> present,
                                                       std::span<const int> wanted) const {
  std::vector<int> sources(present.begin(), present.end());
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  if (static_cast<int>(sources.size()) < k_) return std::nullopt;
  // After sorting, the lowest numbers stay, so data shards are preferred to parity: with k = 3,
  // shards 4, 0, 3, 2 give 0, 2, 3.
  sources.resize(static_cast<std::size_t>(k_));
  // The rows of the chosen shards, inverted, turn them back into the data.
  std::vector<unsigned char> chosen(static_cast<std::size_t>(k_ * k_));
  for (int r = 0; r < k_; ++r)
    std::copy_n(&matrix_[static_cast<std::size_t>(sources[r] * k_)], k_, &chosen[r * k_]);
  std::vector<unsigned char> inverse(chosen.size());
  // The inversion uses its input as working space, so `chosen` must not be read after this.
  if (Isal().gf_invert_matrix(chosen.data(), inverse.data(), k_) != 0) return std::nullopt;

  TShardTransform t;
  t.sources_ = sources;
  std::vector<unsigned char> rows;
  for (const int target : wanted) {
    if (target < 0 || target >= k_ + p_) return std::nullopt;
    t.targets_.push_back(target);
    if (target < k_) {
      // Row `target` of the inverse holds the factors that make this data shard from the sources,
      // in their sorted order.
      rows.insert(rows.end(), &inverse[target * k_], &inverse[target * k_] + k_);
      continue;
    }
    // A parity row is its encoding row applied to the rebuilt data.
    const TIsal& isal = Isal();
    for (int c = 0; c < k_; ++c) {
      unsigned char s = 0;
      // Addition in GF(2^8) is XOR, so this is an ordinary row-by-column product.
      for (int j = 0; j < k_; ++j)
        s ^= isal.gf_mul(matrix_[static_cast<std::size_t>(target * k_ + j)], inverse[j * k_ + c]);
      rows.push_back(s);
    }
  }
  t.tables_.resize(static_cast<std::size_t>(32 * k_) * std::max<std::size_t>(wanted.size(), 1));
  if (!wanted.empty())
    Isal().ec_init_tables(k_, static_cast<int>(wanted.size()), rows.data(), t.tables_.data());
  return t;
}

}  // namespace corvelle::engine
