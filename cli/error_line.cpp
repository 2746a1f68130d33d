/*
 * Turns message texts, including those worded for the window, into the single prefixed line that
 * corvelle-cli puts on standard error. Callers build a text with Quoted and WithReason, may
 * reshape it with ReasonLast or WithUsageHint, and hand it to WriteError, which has ErrorLine
 * translate and prefix it. OneLine does the folding on these paths and ends in TerminalText, so
 * control characters are replaced only after the line breaks are gone.
 */
#include "cli/error_line.h"

#include <array>
#include <iostream>

#include "cli/exit_status.h"
#include "platform/files.h"
#include "platform/translation.h"

namespace corvelle::cli {
namespace {

// The window's words for its buttons, and what a terminal user does instead.
struct TRewording {
  std::string_view window, terminal;
};
constexpr std::array kRewordings = {
    TRewording{"click on OK", "answer OK"},
    TRewording{"click OK", "answer OK"},
};

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match everywhere and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string Quoted(std::string_view name) { return "'" + TerminalText(name) + "'"; }

std::string WithReason(std::string_view message, int error) {
  std::string text(message);
  if (error != 0) text += ": " + platform::SystemErrorText(error);
  return text;
}

std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  // Every line break, with the blanks around it, becomes one blank.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') {
      line += text[i];
      continue;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Swallows the rest of the break, so that "a \n\r\n\r b" gives "a b".
    while (i + 1 < text.size() &&
           (text[i + 1] == '\n' || text[i + 1] == '\r' || text[i + 1] == ' '))
      ++i;
    // A break at the start of the text leaves no blank.
    if (!line.empty()) line += ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // Done after the folding, so that a phrase broken over two lines, as in "click on\nOK", is still
  // found.
  for (const TRewording& r : kRewordings) ReplaceAll(line, r.window, r.terminal);
  return TerminalText(line);
}

std::string ReasonLast(std::string_view text) {
  std::string line = OneLine(text);
  for (const std::string_view closing : {"Split canceled.", "Restore canceled."}) {
    // A text that is nothing but the closing stays as it is, since no reason would follow the
    // colon.
    if (!line.ends_with(closing) || line.size() == closing.size()) continue;
    std::string rest = line.substr(0, line.size() - closing.size());
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '.')) rest.pop_back();
    // "Disk full. Split canceled." leaves the rest "Disk full" and becomes "Split canceled: Disk
    // full".
    return std::string(closing.substr(0, closing.size() - 1)) + ": " + rest;
  }
  return line;
}

std::string WithUsageHint(std::string_view message, std::string_view command) {
  const std::string program =
      command.empty() ? "corvelle-cli" : "corvelle-cli " + std::string(command);
  std::string hint = platform::Translate("try '%s --help'");
  // A translation that lacks the placeholder is shown unchanged.
  if (const auto at = hint.find("%s"); at != std::string::npos) hint.replace(at, 2, program);
  return platform::TranslateLines(OneLine(message)) + "; " + hint;
}

std::string ErrorLine(std::string_view message) {
  // Translated in its one-line form: the catalog holds the terminal's
  // wording of the texts the window shows in its boxes. A line added after
  // such a text (the volume a question asks for) follows it untranslated.
  for (std::size_t end = message.size(); end > 0;) {
    // The longest head is tried first: for "A\n\rB" that is "A B", then "A" with "B" as the rest.
    const std::string head = OneLine(message.substr(0, end));
    const std::string translated = platform::Translate(head);
    if (translated != head) {
      const std::string rest = OneLine(message.substr(end));
      return std::string(kErrorPrefix) + translated + (rest.empty() ? "" : " " + rest);
    }
    // `end` is above 0 here, so end - 1 cannot wrap; a break at index 0 makes it 0 and ends the
    // loop.
    end = message.rfind('\n', end - 1);
    if (end == std::string_view::npos) break;
  }
  return std::string(kErrorPrefix) + OneLine(message);
}

void WriteError(std::ostream& err, std::string_view message) {
  err << ErrorLine(message) << '\n' << std::flush;
}

void WriteError(std::string_view message) { WriteError(std::cerr, message); }

}  // namespace corvelle::cli
