/*
 * Loads a shared library when constructed and looks up symbols in it by name, turning a loader
 * failure into an exception with the loader's text.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace corvelle::platform {
namespace {

std::string LoaderError() {
  const char* text = ::dlerror();
  return text ? text : "unknown error";
}

}  // namespace

TSharedLibrary::TSharedLibrary(std::string soname) : soname_(std::move(soname)) {
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  handle_ = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_)
    throw std::runtime_error("the library " + soname_ + " cannot be loaded (" + LoaderError() +
                             ")");
}

void* TSharedLibrary::Symbol(const char* name) const {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  // A null address counts as missing.
  if (!address)
    throw std::runtime_error("the library " + soname_ + " lacks " + name + " (" + LoaderError() +
                             ")");
  return address;
}

}  // namespace corvelle::platform
