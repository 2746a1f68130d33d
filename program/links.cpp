/*
 * Locates the shipped documents, words the message for one that did not open, and builds the web
 * pages' addresses. ReadWebHost passes the host from the settings file through IsPlainHostName and
 * falls back to the default, without a report, when it fails. WebAddress then joins host and page
 * path, and OpenWebPage hands the result to the launcher.
 */
#include "program/links.h"

#include <cctype>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/shipped_files.h"

namespace corvelle::program {
namespace {

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// One dot-separated part of a host name: 1 to 63 characters, with no hyphen at either end.
bool IsLabel(std::string_view label) {
  if (label.empty() || label.size() > 63) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

std::string_view PagePath(TWebPage page) {
  switch (page) {
    case TWebPage::Home:
      return "/";
    case TWebPage::TechSupport:
      return "/support.html";
    case TWebPage::Downloads:
      return "/freebies.html";
  }
  return "/";
}

}  // namespace

std::string ShippedFilePath(std::string_view name) { return platform::ShippedFilePath(name); }

std::string DocumentNotOpenedText(const std::string& path, bool exists) {
  const std::string name = platform::FileNamePart(path);
  std::string directory = platform::DirectoryPart(path);
  if (directory.empty() || directory.back() != '/') directory += '/';
  if (!exists)
    return "The document " + name + " could not be opened: it is missing from the directory " +
           directory;
  return "The document " + name + " could not be opened: the desktop has no program for it.\n" +
         "It is in the directory " + directory +
         ", where you can open it with a program of your "
         "choice.";
}

bool IsPlainHostName(std::string_view host) {
  if (const auto colon = host.find(':'); colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    // The digit and length tests come first because std::stoi throws on text that is no number or
    // too large. With at most five digits it cannot overflow: 65535 passes, 65536 does not.
    if (!IsDigits(port) || port.size() > 5 || std::stoi(std::string(port)) > 65535) return false;
    host = host.substr(0, colon);
  }
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    // After the last dot the count exceeds what is left, and substr takes the rest. An empty part
    // fails IsLabel, so "a..b" and "a.b." are both refused.
    if (!IsLabel(host.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Joins the host as given, so it must already have passed IsPlainHostName, as ReadWebHost's result
// has.
std::string WebAddress(std::string_view host, TWebPage page) {
  return "http://" + std::string(host) + std::string(PagePath(page));
}

std::string ReadWebHost(const std::string& settingsFilePath) {
  const auto host = platform::ProfileFile(settingsFilePath).Read("Internet", "Host");
  return host && IsPlainHostName(*host) ? *host : std::string(kDefaultWebHost);
}

bool OpenWebPage(TLauncher& launcher, bool browserFound, std::string_view host, TWebPage page) {
  if (!browserFound) return false;
  launcher.OpenUrl(WebAddress(host, page));
  return true;
}

}  // namespace corvelle::program
