#pragma once
// The erasure code of recovery volumes: a systematic Reed-Solomon code over
// GF(2^8) with a Cauchy matrix, computed by ISA-L. Shards 0 to k-1 are the
// data, k to k+p-1 the parity; any k of them give back the others.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace corvelle::engine {

// Computes `targets` shards from `sources` shards, stripe by stripe.
class TShardTransform {
 public:
  std::size_t SourceCount() const { return sources_.size(); }
  std::size_t TargetCount() const { return targets_.size(); }
  const std::vector<int>& Sources() const { return sources_; }
  const std::vector<int>& Targets() const { return targets_; }
  // `length` bytes of each source in, of each target out.
  void Run(std::size_t length, unsigned char* const* sources, unsigned char* const* targets) const;

 private:
  friend class TErasureCode;
  std::vector<int> sources_;
  std::vector<int> targets_;
  std::vector<unsigned char> tables_;
};

class TErasureCode {
 public:
  // 1 <= dataShards, 1 <= parityShards, dataShards + parityShards <= 255.
  TErasureCode(int dataShards, int parityShards);

  int DataShards() const { return k_; }
  int ParityShards() const { return p_; }
  // Data shards in, parity shards out.
  TShardTransform Encoder() const;
  // Rebuilds `wanted` from the first k of `present` (shard numbers, no
  // repeats); nullopt when fewer than k are present.
  std::optional<TShardTransform> Rebuilder(std::span<const int> present,
                                           std::span<const int> wanted) const;

 private:
  int k_;
  int p_;
  std::vector<unsigned char> matrix_;  // (k + p) rows of k
};

}  // namespace corvelle::engine
