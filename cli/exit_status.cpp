#include "cli/exit_status.h"

namespace corvelle::cli {

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A name taken from a volume's record may carry control characters; they
    // must not reach the terminal as commands.
    out.push_back(c == '\n' || (c >= 0x20 && c != 0x7f) ? text[i] : '?');
    if (c == '\n' && i + 1 < text.size() && text[i + 1] == '\r') ++i;
  }
  return out;
}

}  // namespace corvelle::cli
