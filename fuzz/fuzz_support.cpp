/*
 * Gives the fuzz targets a scratch folder, a reusable file inside it, and a memory of inputs
 * already checked. Constructing a ScratchFile creates the folder on first use, and Write then
 * replaces the file's content through the open descriptor.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace fuzz {

namespace {

std::string MakeScratchFolder() {
    std::string base = "/dev/shm";
    if (access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/px_fuzz_XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

struct Scratch {
    std::string folder = MakeScratchFolder();
    ~Scratch() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

const std::string& ScratchFolder() {
    // Completed during the first ScratchFile's constructor at the latest, so a static ScratchFile
    // is closed before the folder is removed.
    static const Scratch scratch;
    return scratch.folder;
}

ScratchFile::ScratchFile(const std::string& relativePath) {
    const std::filesystem::path path = std::filesystem::path(ScratchFolder()) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    path_ = path.string();
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd_ >= 0);
}

ScratchFile::~ScratchFile() { close(fd_); }

void ScratchFile::Write(const uint8_t* data, size_t size) const {
    for (size_t written = 0; written < size;) {
        // A write may be partial, so the loop resumes at the explicit offset.
        const ssize_t got = pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
        FUZZ_CHECK(got > 0);
        written += static_cast<size_t>(got);
    }
    // After 100 bytes, a 40-byte input would otherwise keep 60 old ones at its end.
    FUZZ_CHECK(ftruncate(fd_, static_cast<off_t>(size)) == 0);
}

std::string ReadLocalFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SeenBefore(std::string_view bytes) {
    struct KeyHash {
        size_t operator()(const std::pair<size_t, size_t>& key) const { return key.first ^ (key.second * 0x9E3779B97F4A7C15u); }
    };
    static std::unordered_set<std::pair<size_t, size_t>, KeyHash> seen;
    constexpr size_t kForgetAt = 1 << 20;
    if (seen.size() >= kForgetAt) seen.clear();
    return !seen.insert({std::hash<std::string_view>{}(bytes), bytes.size()}).second;
}

}  // namespace fuzz
