#pragma once
// What each command takes from the command line (command_line.h parses it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/checksum_kind.h"
#include "engine/recovery/recovery_amount.h"
#include "engine/volume_format.h"
#include "platform/exception.h"

namespace corvelle::cli {

// The word that names a method in arguments and in what the commands print.
inline const char* MethodWord(engine::TMethod method) {
  return method == engine::TMethod::SingleFile ? "single" : "multi";
}
inline std::optional<engine::TMethod> MethodOfWord(std::string_view word) {
  for (const engine::TMethod method : {engine::TMethod::SingleFile, engine::TMethod::MultiFile})
    if (word == MethodWord(method)) return method;
  return std::nullopt;
}

// Bad arguments: the message says what is wrong; the program exits with 2.
class EUsage : public Exception {
 public:
  using Exception::Exception;
};

// Bad input named by good arguments (a missing source, a missing output
// directory): also exit status 2, without the hint to read the usage.
class EBadInput : public EUsage {
 public:
  using EUsage::EUsage;
};

// split and restore.
struct TJobOptions {
  std::string input;   // SOURCE of a split, VOLUME of a restore
  std::string output;  // OUTPUT of a split, DESTDIR of a restore
  // --method; a restore without it takes the method from the volume's record.
  std::optional<engine::TMethod> method;
  engine::TSizePreset size = engine::TSizePreset::Automatic;
  std::int64_t customBlocks = 0;
  // --size as a byte count: the largest volume file. customBlocks is the
  // count it gives; a split fits it to the source's size.
  std::optional<std::int64_t> volumeBytes;
  engine::TChecksumKind checksum = engine::TChecksumKind::Xxh128;  // split only
  engine::TRecoveryAmount recovery;                                 // split only
  bool secureMode = true;
  bool yes = false;
  bool quiet = false;  // no progress line, no closing message; errors still shown
  // split: the name the records carry instead of SOURCE's (--name).
  std::optional<std::string> recordName;
  // split: continue a stopped set (--resume), or from volume N, trusting that
  // volumes 1 to N-1 are on earlier disks (--resume-at N).
  bool resume = false;
  std::optional<std::int64_t> resumeAt;
  bool keepTime = false;  // restore: the file's last-write time from the record's age
};

struct TStatOptions {
  std::string volume;
  bool json = false;  // the record's values as one JSON object
};

struct TRepairOptions {
  std::string volume;
  bool quiet = false;
};

struct TVerifyOptions {
  std::string volume;
  bool readData = false;  // --data: every volume read to its end
  bool json = false;
  bool status = false;  // --status, -q: no report, the exit status alone
};

}  // namespace corvelle::cli
