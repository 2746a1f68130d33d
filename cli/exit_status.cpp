#include "cli/exit_status.h"

#include "cli/json_text.h"

namespace corvelle::cli {

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A name taken from a volume's record may carry control characters; they
    // must not reach the terminal as commands: C0 and DEL, and C1 (0x80 to
    // 0x9F), whether as a lone byte, which a Latin-1 terminal obeys, or as
    // the UTF-8 form of U+0080 to U+009F, which a UTF-8 terminal obeys.
    if (IsUtf8C1(text, i)) {
      out.push_back('?');
      ++i;
      continue;
    }
    if (const std::size_t length = Utf8Length(text, i); length > 1) {
      out.append(text.substr(i, length));
      i += length - 1;
      continue;
    }
    const bool c1 = c >= 0x80 && c <= 0x9F;
    out.push_back(c == '\n' || (c >= 0x20 && c != 0x7f && !c1) ? text[i] : '?');
    if (c == '\n' && i + 1 < text.size() && text[i + 1] == '\r') ++i;
  }
  return out;
}

}  // namespace corvelle::cli
