#pragma once
// The path rules of the program in one place: which character separates
// directories, what the file-name part and the directory part of a path are.
// A port to another system changes these functions only.
#include <string>
#include <string_view>

namespace corvelle::platform {

inline constexpr char kPathSeparator = '/';

// True when the text ends with the separator (a directory text).
bool EndsWithSeparator(std::string_view path);

// The text after the last separator ("" for "a/b/").
std::string FileNamePart(std::string_view path);

// The text up to and including the last separator ("" when there is none).
std::string DirectoryPrefix(std::string_view path);

// The directory that holds the path's last element: the text before the last
// separator, keeping the root's own separator ("/" for "/x"); "" without one.
std::string DirectoryPart(std::string_view path);

// The extension of a file name: from its last "." on, "" without a ".".
std::string ExtensionOf(std::string_view fileName);

// The file name less its extension.
std::string StemOf(std::string_view fileName);

// Appends the separator when the text does not end with one.
std::string WithTrailingSeparator(std::string_view path);

// A plain file name: not empty, no separator, not "." or "..", no NUL.
bool IsPlainFileName(std::string_view name);

}  // namespace corvelle::platform
