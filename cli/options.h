#pragma once
// The arguments of the split and restore commands.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/volume_format.h"
#include "platform/exception.h"

namespace corvelle::cli {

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

enum class TCommandKind { Split, Restore };

struct TJobOptions {
  std::string input;   // SOURCE of a split, VOLUME of a restore
  std::string output;  // OUTPUT of a split, DESTDIR of a restore
  engine::TMethod method = engine::TMethod::SingleFile;
  engine::TSizePreset size = engine::TSizePreset::Automatic;
  std::int64_t customBlocks = 0;
  bool secureMode = true;
  bool yes = false;
  bool help = false;   // --help: print the command's usage and do nothing else
};

// Parses what follows the command's name. Options may come before, between or
// after the two paths, as "--name value" or "--name=value"; "--" ends the
// options. Throws EUsage.
TJobOptions ParseJobOptions(TCommandKind kind, std::span<const std::string> args);

}  // namespace corvelle::cli
