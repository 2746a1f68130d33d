#pragma once
// Sources and outputs that are read or written once, in order: standard
// input and output, pipes, FIFOs and the like. They have no size and cannot
// seek; a split from one learns the size when it ends.
#include <memory>
#include <string>

#include "platform/files.h"

namespace corvelle::platform {

// The name that stands for standard input (a split's source) or standard
// output (a restore's destination).
inline constexpr const char* kStandardStream = "-";

// True for "-" and for a path that names something readable only once: a
// pipe, a FIFO, a socket or a character device (`<(...)` gives such a path).
// A regular file, a directory or a block device is not a stream.
bool IsStreamPath(const std::string& path);

// Opens the stream for reading ("-": standard input, which stays open for
// the process). nullptr with errno set when it cannot be opened. Read returns
// what the writer has written so far (waiting for a first byte), 0 at the
// stream's end; WaitReadable waits for data without reading.
std::unique_ptr<File> OpenInputStream(const std::string& path);

// Standard output as a file to write to. A reader that went away shows as a
// failed Write whose LastError is EPIPE (SIGPIPE ignored for the process).
std::unique_ptr<File> OpenStandardOutput();

}  // namespace corvelle::platform
