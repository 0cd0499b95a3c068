// pxr's files on POSIX systems: paths are bytes, taken as UTF-8.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "files.h"

namespace pxr {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Where `path` leads once its symbolic links are followed; the path itself
// when it names nothing yet (the file is then created there).
std::string FollowLinks(const std::string& path) {
    constexpr int kMostLinks = 40;  // as the kernel allows
    std::string current = path;
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) throw Failure{path + ": cannot follow the link: " + error.message()};
        current = target.is_absolute() ? target.string() : (std::filesystem::path(current).parent_path() / target).string();
    }
    throw Failure{path + ": cannot write: too many levels of symbolic links"};
}

// A device or a pipe is written as it is; it cannot be replaced by a file.
void WriteInPlace(const std::string& path, const std::string& target, const std::string& bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw Failure{path + ": cannot write: " + std::strerror(errno)};
    const bool written = WriteAll(fd, bytes);
    const int writeError = errno;
    if (::close(fd) != 0 || !written) throw Failure{path + ": cannot write: " + std::strerror(written ? errno : writeError)};
}

// Written to a new file of its own beside the target (never through a link a
// stranger left there), flushed to disk and renamed over the target. A file
// that was there keeps its permissions; a new one gets those of any new file.
void ReplaceFile(const std::string& path, const std::string& target, const std::string& bytes, mode_t mode) {
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw Failure{path + ": cannot write: " + std::strerror(errno)};
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        throw Failure{path + ": cannot write: " + std::strerror(written ? errno : writeError)};
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        throw Failure{path + ": cannot write: " + std::strerror(renameError)};
    }
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure{path + ": cannot open: " + std::strerror(errno)};
    try {
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        throw Failure{path + ": cannot read: " + std::strerror(errno)};
    }
}

void WriteOutput(const std::string& path, const std::string& bytes) {
    if (path == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    const std::string target = FollowLinks(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) throw Failure{path + ": cannot write: " + std::strerror(errno)};
        ReplaceFile(path, target, bytes, NewFileMode());
    } else if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        WriteInPlace(path, target, bytes);
    } else if (S_ISDIR(info.st_mode)) {
        throw Failure{path + ": is a directory, not written"};
    } else if (!S_ISREG(info.st_mode)) {
        throw Failure{path + ": is neither a regular file, a character device nor a pipe, not written"};
    } else if ((info.st_mode & 0222) == 0) {
        // Refused also to root, whom the file system would let through.
        throw Failure{path + ": is read-only, not replaced"};
    } else if (::access(target.c_str(), W_OK) != 0) {
        throw Failure{path + ": cannot write: " + std::strerror(errno)};
    } else {
        ReplaceFile(path, target, bytes, info.st_mode & 07777);
    }
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void PrepareStandardStreams() {}

std::filesystem::path PathFromUtf8(const std::string& text) { return std::filesystem::path(text); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

}  // namespace pxr
