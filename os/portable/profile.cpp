// Profile calls of the portable backend: read the whole file, look up or edit
// its text (profile_text.cpp), and for writes replace the file atomically.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "os/port.h"
#include "os/portable/paths.h"
#include "os/portable/profile_text.h"
#include "os/portable/text.h"
#include "os/win32.h"

namespace os::portable {

namespace {

// --- reading files ----------------------------------------------------------

enum class ReadOutcome { kRead, kMissing, kFailed };

// The files of KeepProfileFilesInMemory, by local path.
bool gInMemory = false;
std::map<std::string, std::string> gMemoryFiles;

ReadOutcome ReadWholeFile(const std::string& path, std::string& content) {
    if (gInMemory) {
        const auto file = gMemoryFiles.find(path);
        if (file == gMemoryFiles.end()) return ReadOutcome::kMissing;
        content = file->second;
        return ReadOutcome::kRead;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? ReadOutcome::kMissing : ReadOutcome::kFailed;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char chunk[4096];
    while (ok) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        content.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return ok ? ReadOutcome::kRead : ReadOutcome::kFailed;
}

// A run of writes to one file, gathered in memory (BeginProfileWrites).
struct WriteRun {
    std::string target;            // the local file, symlinks resolved
    std::optional<mode_t> mode;    // the file's, kept by the replacement
    ProfileText profile;           // the text with the run's edits
    bool readable = true;          // false: the file could not be read, so nothing may be written
    bool edited = false;
};
std::optional<WriteRun> gRun;

std::string ResolveSymlink(const std::string& path);

// The lines of a file's bytes. The file is read at every call, so an edit made
// between two calls is seen; only the splitting is kept, for the same bytes:
// loading the settings reads a hundred keys from one file.
const ProfileText& ParsedProfile(std::string&& content) {
    thread_local std::optional<std::string> parsedContent;
    thread_local ProfileText parsed;
    if (parsedContent != content) {
        parsed = SplitProfile(content);
        parsedContent = std::move(content);
    }
    return parsed;
}

std::optional<std::string> ReadValue(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr) return std::nullopt;  // section/key listings are not supported
    const std::string local = MapToLocal(path);
    if (gRun && gRun->readable && gRun->target == ResolveSymlink(local))
        return FindProfileValue(gRun->profile, section, key);
    std::string content;
    if (ReadWholeFile(local, content) != ReadOutcome::kRead) return std::nullopt;
    return FindProfileValue(ParsedProfile(std::move(content)), section, key);
}

// --- failures on demand -----------------------------------------------------

// Calls still to pass before they start to fail; -1 when none is to fail.
std::atomic<int> gCallsBeforeFailure{-1};
std::atomic<int> gInjectedError{0};
std::atomic<bool> gInjectedFailureHappened{false};

// True, with errno set, when a test asked this call to fail.
bool InjectedFailure() {
    const int before = gCallsBeforeFailure.load();
    if (before < 0) return false;
    if (before > 0) {
        gCallsBeforeFailure = before - 1;
        return false;
    }
    gInjectedFailureHappened = true;
    errno = gInjectedError.load();
    return true;
}

// --- replacing files atomically ---------------------------------------------

// A settings file reached through a symlink stays a symlink: the new text goes
// to the file it points at.
std::string ResolveSymlink(const std::string& path) {
    if (gInMemory) return path;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = InjectedFailure() ? -1 : write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Creates a new temporary file beside `path`, so the final rename stays on one
// file system. Mode 0666 lets the umask decide, as for any new file.
int CreateTemporaryBeside(const std::string& path, std::string& temporaryPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (InjectedFailure()) return -1;
        temporaryPath = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the rename has happened; this only hurries it to disk
    fsync(fd);
    close(fd);
}

// Writes a temporary file, flushes it to disk, then renames it over `path`:
// a crash leaves either the old file or the new one, never half of one.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::optional<mode_t> keepMode) {
    if (gInMemory) {
        gMemoryFiles[path] = std::string(content);
        return true;
    }
    std::string temporaryPath;
    const int fd = CreateTemporaryBeside(path, temporaryPath);
    if (fd < 0) return false;
    bool ok = (!keepMode || (!InjectedFailure() && fchmod(fd, *keepMode) == 0)) && WriteAll(fd, content) &&
              !InjectedFailure() && fsync(fd) == 0;
    ok = (close(fd) == 0) && !InjectedFailure() && ok;
    ok = ok && !InjectedFailure() && rename(temporaryPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporaryPath.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

std::optional<mode_t> ExistingMode(const std::string& path) {
    if (gInMemory) return std::nullopt;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return info.st_mode & 07777;
}

// One writer at a time within the process, so two threads editing the same
// file cannot both start from the old text and lose one of the edits.
std::mutex gWriteMutex;

}  // namespace

}  // namespace os::portable

namespace os::port {

void FailProfileWriteCalls(int calls, int error) {
    portable::gInjectedError = error;
    portable::gInjectedFailureHappened = false;
    portable::gCallsBeforeFailure = calls < 0 ? -1 : calls;
}

bool ProfileWriteCallFailed() { return portable::gInjectedFailureHappened.load(); }

void KeepProfileFilesInMemory(bool inMemory) {
    const std::lock_guard<std::mutex> lock(portable::gWriteMutex);
    portable::gInMemory = inMemory;
    if (!inMemory) portable::gMemoryFiles.clear();
}

std::string& ProfileFileInMemory(const std::string& localPath) { return portable::gMemoryFiles[localPath]; }

}  // namespace os::port

namespace os {

// --- profile calls ----------------------------------------------------------

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                  uint32_t size, const char* path) {
    if (buffer == nullptr || size == 0) return 0;
    std::optional<std::string> value = portable::ReadValue(section, key, path);
    if (!value) {
        // Windows drops trailing blanks from the default.
        std::string_view fallback = defaultValue ? defaultValue : "";
        while (!fallback.empty() && portable::IsBlank(fallback.back())) fallback.remove_suffix(1);
        value = std::string(fallback);
    }
    // The caller gets a C string: a zero byte in a hand-edited value ends it,
    // and the count returned must be that string's length.
    value->resize(std::min(value->size(), value->find('\0')));
    const size_t copied = std::min<size_t>(value->size(), size - 1);
    std::memcpy(buffer, value->data(), copied);
    buffer[copied] = '\0';
    return static_cast<uint32_t>(copied);
}

uint32_t GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* path) {
    const std::optional<std::string> value = portable::ReadValue(section, key, path);
    // An empty value ("Move=") counts as missing, as on Windows.
    if (!value || value->empty()) return static_cast<uint32_t>(defaultValue);
    return portable::ParseLeadingInteger(*value);
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* path) {
    if (section == nullptr || key == nullptr || value == nullptr || path == nullptr) return false;
    const std::lock_guard<std::mutex> lock(portable::gWriteMutex);
    const std::string target = portable::ResolveSymlink(portable::MapToLocal(path));
    if (portable::gRun && portable::gRun->target == target) {
        portable::WriteRun& run = *portable::gRun;
        if (!run.readable || (run.mode && (*run.mode & 0222) == 0)) return false;
        portable::SetProfileValue(run.profile, section, key, value);
        run.edited = true;
        return true;
    }
    const std::optional<mode_t> mode = portable::ExistingMode(target);
    // A read-only file stays as it is, as on Windows (also for root, whom the
    // file system would let through).
    if (mode && (*mode & 0222) == 0) return false;
    std::string content;
    // A file we cannot read is never overwritten: its settings would be lost.
    if (portable::ReadWholeFile(target, content) == portable::ReadOutcome::kFailed) return false;
    portable::ProfileText profile = portable::SplitProfile(content);
    portable::SetProfileValue(profile, section, key, value);
    return portable::ReplaceFileAtomically(target, portable::JoinProfile(profile), mode);
}

void BeginProfileWrites(const char* path) {
    if (path == nullptr) return;
    const std::lock_guard<std::mutex> lock(portable::gWriteMutex);
    portable::WriteRun run;
    run.target = portable::ResolveSymlink(portable::MapToLocal(path));
    run.mode = portable::ExistingMode(run.target);
    std::string content;
    run.readable = portable::ReadWholeFile(run.target, content) != portable::ReadOutcome::kFailed;
    run.profile = portable::SplitProfile(content);
    portable::gRun = std::move(run);
}

bool EndProfileWrites() {
    const std::lock_guard<std::mutex> lock(portable::gWriteMutex);
    if (!portable::gRun) return true;
    const portable::WriteRun run = std::move(*portable::gRun);
    portable::gRun.reset();
    if (!run.edited) return true;
    return portable::ReplaceFileAtomically(run.target, portable::JoinProfile(run.profile), run.mode);
}

}  // namespace os
