// What pxr asks of the operating system: reading a file whole, writing its
// output safely, and the command line and standard streams as UTF-8. One
// implementation for POSIX systems (files_posix.cpp) and one for Windows
// (files_windows.cpp); paths are UTF-8 text on both.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pxr {

// A command that cannot go on; the message becomes one line on stderr.
struct Failure {
    std::string message;
};

// The file's bytes; Failure when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);

// Writes the output of a command: "-" is standard output; a link is followed;
// a device or a pipe is written in place; a directory, a read-only file or
// anything else that is not a regular file is refused. A regular file is
// written to a new file beside it, flushed to disk and moved over it, so that
// a failed write leaves neither half a file nor a stray temporary one.
void WriteOutput(const std::string& path, const std::string& bytes);

// The arguments as UTF-8: as they come on POSIX systems, from the wide ones
// on Windows.
#ifdef _WIN32
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#else
std::vector<std::string> Utf8Arguments(int argc, char** argv);
#endif

// Standard output and error take bytes as they are (no line-end translation),
// and a console shows UTF-8 text as such.
void PrepareStandardStreams();

// Paths from and to UTF-8 text.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace pxr
