#include "path/path_file_io.h"

#include <cstdio>

#include "core/driver.h"
#include "os/win32.h"

namespace {

constexpr const char* kAnimationFolder = "\\CLEO\\Pelorix\\";
constexpr const char* kTemporarySuffix = ".tmp";

bool WriteAll(std::FILE* file, std::string_view bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

bool AnimationFolderPath(const std::string& name, std::string& out) {
    if (gGameDirectory[0] == '\0') return false;
    out = std::string(gGameDirectory) + kAnimationFolder + name;
    return out.size() < os::kMaxPath;
}

bool WriteFileWhole(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + kTemporarySuffix;
    std::FILE* file = os::OpenFile(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = WriteAll(file, bytes);
    ok = std::fclose(file) == 0 && ok;  // a full disk shows here, when the rest is flushed
    ok = ok && os::MoveFileExA(temporary.c_str(), path.c_str(), os::kMoveFileReplaceExisting | os::kMoveFileWriteThrough);
    if (!ok) os::DeleteFileA(temporary.c_str());
    return ok;
}

// The size first, from the file's end: a file larger than asked for is not
// read at all, and one that reads short was not read whole.
bool ReadFileWhole(const std::string& path, std::string& bytes, size_t most) {
    std::FILE* file = os::OpenFile(path.c_str(), "rb");
    if (file == nullptr) return false;
    const bool measured = std::fseek(file, 0, SEEK_END) == 0;
    const long size = measured ? std::ftell(file) : -1;
    bool ok = size >= 0 && static_cast<unsigned long>(size) <= most && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.assign(static_cast<size_t>(size), '\0');
        ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

bool FileExists(const std::string& path) { return os::_access(path.c_str(), 0) == 0; }
