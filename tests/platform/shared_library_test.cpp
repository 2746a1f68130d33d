/*
 * Loads libc.so.6 by name, calls a function fetched from it, then checks what the exceptions say
 * when a symbol or a whole library is missing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/shared_library.h"

namespace corvelle::platform {
namespace {

// The failure as its text, "" when none was thrown.
template <class F>
std::string FailureOf(F&& make) {
  // An exception not derived from runtime_error passes through and fails the test.
  try {
    make();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(SharedLibrary, FunctionsComeFromTheLibraryNamedAndAbsencesAreNamed) {
  const TSharedLibrary libc("libc.so.6");
  const auto length = libc.Function<decltype(&std::strlen)>("strlen");
  EXPECT_EQ(length("corvelle"), 8u);

  const std::string lacking =
      FailureOf([&] { libc.Function<decltype(&std::strlen)>("no_such_function_here"); });
  // Searched for, not compared whole, so the message may carry further detail.
  EXPECT_NE(lacking.find("libc.so.6 lacks no_such_function_here"), std::string::npos) << lacking;
  const std::string absent = FailureOf([] { TSharedLibrary("libcorvelle-absent.so.9"); });
  EXPECT_NE(absent.find("libcorvelle-absent.so.9 cannot be loaded"), std::string::npos) << absent;
}

}  // namespace
}  // namespace corvelle::platform
