#pragma once
// Hands a document, the help or a web page over to another program. The menu
// commands go through this interface so that tests can record what would be
// opened instead of starting a text editor or a browser.
#include <string>

namespace corvelle::program {

class TLauncher {
 public:
  virtual ~TLauncher() = default;
  // Opens a local file with the desktop's handler for its type: a text
  // editor for the documents, the browser for the HTML help. False when the
  // file is missing or the desktop has nothing to open it with.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Opens an address with the desktop's browser.
  virtual void OpenUrl(const std::string& url) = 0;
};

}  // namespace corvelle::program
