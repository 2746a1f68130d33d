#pragma once
// A shared library opened the first time a job needs it rather than when the
// program starts: the dynamic loader reads and relocates every library a
// program links before main, which on a cold disk costs milliseconds per
// large library whether or not the job uses it.
#include <string>

namespace corvelle::platform {

class TSharedLibrary {
 public:
  // Opens the library by its soname, searched for as the dynamic loader
  // searches for linked libraries. Throws std::runtime_error naming the
  // library when it cannot be loaded.
  explicit TSharedLibrary(std::string soname);
  // A loaded library stays loaded: its functions may still be in use.
  ~TSharedLibrary() = default;
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // The function `name` of the library, typed as `F` (take the type from
  // the library's own header, as decltype(&function), so that it cannot
  // drift from the declaration). Throws std::runtime_error when it lacks it.
  template <class F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;

  std::string soname_;
  void* handle_ = nullptr;
};

// The table of functions `T` (a struct of a TSharedLibrary and the
// CORVELLE_LIBRARY_FUNCTION members after it), loaded by its first caller;
// a load that failed is tried again by the next.
template <class T>
const T& LoadedOnce() {
  static const T table;
  return table;
}

}  // namespace corvelle::platform

// In a struct with a TSharedLibrary member `library` declared before it: a
// member `name` holding the library's function of that name, typed by the
// declaration in the library's header.
#define CORVELLE_LIBRARY_FUNCTION(name) \
  decltype(&::name) name = library.Function<decltype(&::name)>(#name)
