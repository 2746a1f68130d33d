#pragma once
// The one writer of corvelle-cli's standard error. Every line there has the
// form coreutils gives its messages: "corvelle-cli: ", one sentence on one
// line, a file named in quotes, and the system's reason last, as in
//   corvelle-cli: cannot open 'a.vol' for reading: Permission denied
// Messages are whole sentences written in one place each, so that a
// translation can take them as they stand.
#include <iosfwd>
#include <string>
#include <string_view>

namespace corvelle::cli {

inline constexpr std::string_view kErrorPrefix = "corvelle-cli: ";

// A file name as a message quotes it: 'name', shown safely on a terminal.
std::string Quoted(std::string_view name);

// "message: reason" with the system's text for errno value `error`; the
// message alone when error is 0.
std::string WithReason(std::string_view message, int error);

// A text the window shows in a message box, as one line for the terminal:
// its "\n\r" breaks fold into blanks, and "click on OK" becomes "answer OK",
// since the terminal asks for a typed answer.
std::string OneLine(std::string_view text);

// A usage error with the way to the help, on the same line:
// "--size needs a value; try 'corvelle-cli split --help'". An empty
// command points to the program's help.
std::string WithUsageHint(std::string_view message, std::string_view command);

// An error the job shows in its box, as one line that ends with the
// system's reason: a closing "Split canceled." or "Restore canceled." leads
// instead ("Split canceled: The volume ... cannot be created: Read-only file
// system").
std::string ReasonLast(std::string_view text);

// Writes kErrorPrefix, OneLine(message) and a line end, and flushes.
void WriteError(std::string_view message);
void WriteError(std::ostream& err, std::string_view message);

// The prefixed line without its line end, for a question that waits for its
// answer on the same line.
std::string ErrorLine(std::string_view message);

}  // namespace corvelle::cli
