#pragma once
// A launcher that records what would have been opened.
#include <string>
#include <vector>

#include "program/launcher.h"

namespace corvelle::test {

class RecordingLauncher final : public program::TLauncher {
 public:
  std::vector<std::string> documents;
  std::vector<std::string> urls;
  bool opens = true;  // false: the desktop has no program for any document
  bool OpenDocument(const std::string& path) override {
    documents.push_back(path);
    return opens;
  }
  void OpenUrl(const std::string& url) override { urls.push_back(url); }
};

}  // namespace corvelle::test
