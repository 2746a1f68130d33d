#include "cli/terminal_user.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <istream>
#include <ostream>

#include "cli/error_line.h"
#include "cli/exit_status.h"
#include "engine/volume_format.h"
#include "platform/translation.h"

namespace corvelle::cli {
namespace {

// Steps come in batches several times a second; a line redrawn more often
// than this only flickers.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// The reply as typed, less surrounding blanks, in lower case.
std::string Normalised(const std::string& text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  auto first = std::find_if_not(text.begin(), text.end(), blank);
  auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), blank).base();
  std::string reply(first, last);
  std::transform(reply.begin(), reply.end(), reply.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return reply;
}

}  // namespace

std::string RateText(double bytes, double seconds) {
  const double perSecond = seconds > 0 ? bytes / seconds : 0.0;
  const bool slow = perSecond > 0 && perSecond < 1024.0 * 1024.0;
  char text[32];
  std::snprintf(text, sizeof text, "%8.1f %s", perSecond / (slow ? 1024.0 : 1024.0 * 1024.0),
                slow ? "KiB/s" : "MiB/s");
  return text;
}

TTerminalUser::TTerminalUser(std::istream& in, std::ostream& err, TTerminalSettings settings)
    : in_(in), err_(err), settings_(settings), start_(Clock::now()), lastDraw_(start_) {}

void TTerminalUser::SetProgressMax(std::int64_t blocks) {
  max_ = blocks;
  start_ = Clock::now();
  if (settings_.progress) DrawProgress(start_);
}

void TTerminalUser::StepProgressBy(std::int64_t blocks) {
  if (blocks <= 0) return;
  const bool reachesEnd = steps_ < max_ && steps_ + blocks >= max_;
  steps_ += blocks;
  if (!settings_.progress) return;
  const auto now = Clock::now();
  if (now - lastDraw_ >= kRedrawInterval || reachesEnd) DrawProgress(now);
}

void TTerminalUser::DrawProgress(Clock::time_point now) {
  lastDraw_ = now;
  const std::int64_t shown = std::min(steps_, max_);
  const int percent = max_ > 0 ? static_cast<int>(shown * 100 / max_) : 0;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  char line[96];
  // A stream's length is known only at its end: the blocks so far.
  if (max_ <= 0)
    std::snprintf(line, sizeof line, "\rcorvelle-cli: %lld blocks ",
                  static_cast<long long>(steps_));
  else
    std::snprintf(line, sizeof line, "\rcorvelle-cli: %lld/%lld blocks %3d%% ",
                  static_cast<long long>(shown), static_cast<long long>(max_), percent);
  err_ << line << RateText(static_cast<double>(steps_) * engine::kBlockSize, seconds) << std::flush;
  lineShown_ = true;
}

void TTerminalUser::EndProgress() {
  if (!lineShown_) return;
  if (settings_.progress) DrawProgress(Clock::now());
  err_ << '\n' << std::flush;
  lineShown_ = false;
}

engine::TAnswer TTerminalUser::AskUser(const std::string& text, engine::TAskKind kind) {
  // Time spent waiting for the user does not count against the rate.
  const auto asked = Clock::now();
  const engine::TAnswer answer = Answer(text, kind);
  start_ += Clock::now() - asked;
  return answer;
}

engine::TAnswer TTerminalUser::Answer(const std::string& text, engine::TAskKind kind) {
  EndProgress();
  if (kind == engine::TAskKind::Error) {
    // An error box has OK alone: nothing to answer.
    WriteError(err_, ReasonLast(text));
    return engine::TAnswer::Ok;
  }
  // The question and what answers it on one line, as rm -i asks.
  err_ << ErrorLine(text);
  if (settings_.yes) {
    const engine::TAnswer answer =
        guard_.Answer(text, settings_.blocksKept ? settings_.blocksKept->load() : 0);
    err_ << (answer == engine::TAnswer::Ok
                 ? " (--yes: OK)\n"
                 : " (--yes: Cancel, asked again with nothing copied since)\n")
         << std::flush;
    return answer;
  }
  if (!settings_.interactive) {
    err_ << " (no terminal to answer: Cancel)\n" << std::flush;
    return engine::TAnswer::Cancel;
  }
  return Prompt(kind == engine::TAskKind::SkippableDisk);
}

engine::TAnswer TTerminalUser::Prompt(bool skippable) {
  bool asked = false;  // the first prompt follows the question on its line
  for (;;) {
    err_ << (asked ? kErrorPrefix : " ")
         << platform::Translate(skippable ? "[O]K, [S]kip this disk or [C]ancel? "
                                          : "[O]K or [C]ancel? ")
         << std::flush;
    asked = true;
    std::string reply;
    if (!std::getline(in_, reply)) {
      err_ << '\n';
      return engine::TAnswer::Cancel;  // end of input closes the box
    }
    // The box's own buttons, and the y/n that shell users type by habit.
    reply = Normalised(reply);
    if (reply == "o" || reply == "ok" || reply == "y" || reply == "yes") return engine::TAnswer::Ok;
    if (reply == "c" || reply == "cancel" || reply == "n" || reply == "no")
      return engine::TAnswer::Cancel;
    if (skippable && (reply == "s" || reply == "skip")) return engine::TAnswer::Skip;
  }
}

}  // namespace corvelle::cli
