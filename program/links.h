#pragma once
// The help, the documents and the maker's web pages, as the Help, Settings
// and Internet menus open them.
#include <string>
#include <string_view>

#include "program/launcher.h"

namespace corvelle::program {

// Files shipped with the programs.
inline constexpr std::string_view kHelpFile = "Corvelle.html";
inline constexpr std::string_view kInstructionsFile = "instruct.txt";
inline constexpr std::string_view kNoticesFile = "release.txt";

// A shipped file's path where the programs keep them (platform/shipped_files.h),
// never in the working directory.
std::string ShippedFilePath(std::string_view name);

// What the user is told when a document could not be opened: its name, and
// where it is (or should have been) so that it can be opened by hand.
std::string DocumentNotOpenedText(const std::string& path, bool exists);

enum class TWebPage { Home, TechSupport, Downloads };

// The host used when the settings file names none, or names something that
// is not a plain host name. A reserved name: it belongs to no real site.
inline constexpr std::string_view kDefaultWebHost = "corvelle.example";

// Letters, digits and hyphens in dot-separated labels, optionally followed by
// ":" and a port. Anything else could change what the address points at.
bool IsPlainHostName(std::string_view host);

// "http://" + host + the page's path.
std::string WebAddress(std::string_view host, TWebPage page);

// The host from the settings file's "Internet" section, key "Host"; the
// default when the file, the key or a usable value is missing.
std::string ReadWebHost(const std::string& settingsFilePath);

// Opens the page when a browser was found at start-up and returns true;
// otherwise opens nothing and returns false (the caller reports it).
[[nodiscard]] bool OpenWebPage(TLauncher& launcher, bool browserFound, std::string_view host,
                               TWebPage page);

}  // namespace corvelle::program
