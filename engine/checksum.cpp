/*
 * Turns bytes into hexadecimal checksums and maps each checksum kind to its name, file extension
 * and length. THasher forwards to TState, which holds an XXH3 state, a libcrypto context or, for
 * kind None, neither; its methods act on whichever exists. Bytes go in through Update in file
 * order, and HexDigest can be asked at any point without ending the run. HashWholeFile drives one
 * hasher over an open file.
 */
#include "engine/checksum.h"

#include <openssl/evp.h>
#include <xxhash.h>
// On x86 the library picks the widest vector unit (AVX2 where there is one)
// for XXH3 at run time; the plain entry points stay at SSE2.
#if defined(__x86_64__) || defined(__i386__)
#include <xxh_x86dispatch.h>
#endif

#include <array>
#include <stdexcept>

#include "platform/shared_library.h"

namespace corvelle::engine {

// The match is exact, case included. The words must stay the same as those of ChecksumKindText, or
// a kind written as text would not read back.
std::optional<TChecksumKind> ChecksumKindFor(std::string_view text) {
  if (text == "xxh128") return TChecksumKind::Xxh128;
  if (text == "sha256") return TChecksumKind::Sha256;
  if (text == "none") return TChecksumKind::None;
  return std::nullopt;
}

std::string_view ChecksumKindText(TChecksumKind kind) {
  switch (kind) {
    case TChecksumKind::Xxh128:
      return "xxh128";
    case TChecksumKind::Sha256:
      return "sha256";
    case TChecksumKind::None:
      break;
  }
  return "none";
}

// Built from ChecksumKindText, so changing a word there also renames the list files.
std::string ChecksumExtension(TChecksumKind kind) {
  if (kind == TChecksumKind::None) return "";
  return "." + std::string(ChecksumKindText(kind));
}

// Two digits for each byte: 16 bytes make 32 and 32 bytes make 64. The 0 of None is how
// ParseChecksumList knows to refuse that kind.
std::size_t ChecksumHexLength(TChecksumKind kind) {
  switch (kind) {
    case TChecksumKind::Xxh128:
      return 32;
    case TChecksumKind::Sha256:
      return 64;
    case TChecksumKind::None:
      break;
  }
  return 0;
}

namespace {

std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(count * 2, '0');
  for (std::size_t i = 0; i < count; ++i) {
    // The high four bits come first: 0xA7 gives "a7".
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0xF];
  }
  return text;
}

// SHA-256 is libcrypto's, loaded with the first SHA-256 hasher: the default
// checksum and a job without one never load it.
struct TCrypto {
  platform::TSharedLibrary library{CORVELLE_LIBCRYPTO_SONAME};
  CORVELLE_LIBRARY_FUNCTION(EVP_MD_CTX_new);
  CORVELLE_LIBRARY_FUNCTION(EVP_MD_CTX_free);
  CORVELLE_LIBRARY_FUNCTION(EVP_MD_CTX_copy_ex);
  CORVELLE_LIBRARY_FUNCTION(EVP_sha256);
  CORVELLE_LIBRARY_FUNCTION(EVP_DigestInit_ex);
  CORVELLE_LIBRARY_FUNCTION(EVP_DigestUpdate);
  CORVELLE_LIBRARY_FUNCTION(EVP_DigestFinal_ex);
};
const TCrypto& Crypto() { return platform::LoadedOnce<TCrypto>(); }

}  // namespace

// Only one of the two states is in use, by the hasher's kind.
class THasher::TState {
 public:
  explicit TState(TChecksumKind kind) : kind_(kind) {
    if (kind_ == TChecksumKind::Xxh128) {
      xxh_.reset(XXH3_createState());
      if (!xxh_) throw std::bad_alloc();
    } else if (kind_ == TChecksumKind::Sha256) {
      sha_.reset(Crypto().EVP_MD_CTX_new());
      if (!sha_) throw std::bad_alloc();
    }
    // A new state must be started before its first bytes, so construction ends with the same Reset
    // that callers use.
    Reset();
  }

  void Reset() {
    if (xxh_ && XXH3_128bits_reset(xxh_.get()) != XXH_OK)
      throw std::runtime_error("XXH3 state cannot be reset");
    if (sha_ && Crypto().EVP_DigestInit_ex(sha_.get(), Crypto().EVP_sha256(), nullptr) != 1)
      throw std::runtime_error("SHA-256 cannot be started");
  }

  void Update(const void* data, std::size_t count) {
    if (xxh_) XXH3_128bits_update(xxh_.get(), data, count);
    if (sha_) Crypto().EVP_DigestUpdate(sha_.get(), data, count);
  }

  std::string Digest() const {
    if (xxh_) {
      // The canonical form is big-endian, as xxh128sum prints it.
      XXH128_canonical_t canonical;
      XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(xxh_.get()));
      return Hex(canonical.digest, sizeof canonical.digest);
    }
    if (sha_) {
      // Finishing consumes the context, so finish a copy.
      const TCrypto& crypto = Crypto();
      std::unique_ptr<EVP_MD_CTX, TShaFree> copy(crypto.EVP_MD_CTX_new());
      std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
      // EVP_DigestFinal_ex sets this to 32 for SHA-256, so the array is not filled and its own
      // size must not be used.
      unsigned int length = 0;
      if (!copy || crypto.EVP_MD_CTX_copy_ex(copy.get(), sha_.get()) != 1 ||
          crypto.EVP_DigestFinal_ex(copy.get(), digest.data(), &length) != 1)
        throw std::runtime_error("SHA-256 cannot be finished");
      return Hex(digest.data(), length);
    }
    return {};
  }

 private:
  struct TXxhFree {
    void operator()(XXH3_state_t* s) const { XXH3_freeState(s); }
  };
  struct TShaFree {
    void operator()(EVP_MD_CTX* c) const { Crypto().EVP_MD_CTX_free(c); }
  };
  TChecksumKind kind_;
  std::unique_ptr<XXH3_state_t, TXxhFree> xxh_;
  std::unique_ptr<EVP_MD_CTX, TShaFree> sha_;
};

THasher::THasher(TChecksumKind kind) : kind_(kind), state_(std::make_unique<TState>(kind)) {}
// The destructor and the moves are defined here, where TState is complete, because unique_ptr must
// be able to delete it. A moved-from hasher has no state and must not be fed, read or reset until
// it is assigned to.
THasher::~THasher() = default;
THasher::THasher(THasher&&) noexcept = default;
THasher& THasher::operator=(THasher&&) noexcept = default;

void THasher::Update(const void* data, std::size_t count) {
  // An empty piece changes no checksum, and skipping it lets data be null when count is 0.
  if (count > 0) state_->Update(data, count);
}
std::string THasher::HexDigest() const { return state_->Digest(); }
void THasher::Reset() { state_->Reset(); }

// A read may return less than the buffer holds; a read of 0 ends the file, so bufferSize must be
// above 0. Ten bytes through a buffer of 4 can go in as 4, 4 and 2, with the same checksum as in
// one piece.
std::optional<std::string> HashWholeFile(platform::File& file, TChecksumKind kind, char* buffer,
                                         std::size_t bufferSize) {
  if (!file.SeekTo(0)) return std::nullopt;
  THasher hasher(kind);
  for (;;) {
    const std::int64_t n = file.Read(buffer, static_cast<std::int64_t>(bufferSize));
    if (n < 0) return std::nullopt;
    if (n == 0) return hasher.HexDigest();
    hasher.Update(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace corvelle::engine
