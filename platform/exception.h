#pragma once
#include <stdexcept>
#include <string>

namespace corvelle {

// Base of every exception the program raises itself; it carries a message
// and nothing else. Handlers catch the derived classes they know.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace corvelle
