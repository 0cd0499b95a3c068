// Test files for .pxr readers: a fresh temporary folder, and .pxr bytes written
// field by field, independently of any reader or writer under test.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "animation/animation.h"

// A new, empty folder, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pxr-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes bytes to a file in the folder; returns its path.
    std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian .pxr bytes, appended field by field.
class PxrBytes {
public:
    PxrBytes& Raw(std::string_view bytes) {
        bytes_.append(bytes);
        return *this;
    }
    PxrBytes& Magic(std::string_view magic = "PXR1") { return Raw(magic); }
    PxrBytes& Uint32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((value >> shift) & 0xFF));
        return *this;
    }
    PxrBytes& Int32(int32_t value) { return Uint32(static_cast<uint32_t>(value)); }
    PxrBytes& Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return Uint32(bits);
    }
    // The name as stored: with its terminating zero unless it has 30 characters.
    PxrBytes& Name(std::string_view name) {
        Raw(name);
        if (name.size() < kTrackNameMax) bytes_.push_back('\0');
        return *this;
    }
    PxrBytes& Keys(const std::vector<RotationKey>& keys) {
        Int32(static_cast<int32_t>(keys.size()));
        for (const RotationKey& k : keys) Float(k.time).Float(k.rotation.x).Float(k.rotation.y).Float(k.rotation.z).Float(k.rotation.w);
        return *this;
    }
    PxrBytes& Keys(const std::vector<PositionKey>& keys) {
        Int32(static_cast<int32_t>(keys.size()));
        for (const PositionKey& k : keys) Float(k.time).Float(k.x).Float(k.y).Float(k.z);
        return *this;
    }
    PxrBytes& Keys(const std::vector<FovKey>& keys) {
        Int32(static_cast<int32_t>(keys.size()));
        for (const FovKey& k : keys) Float(k.time).Float(k.fov);
        return *this;
    }
    PxrBytes& Track(std::string_view name, const std::vector<RotationKey>& rotation,
                    const std::vector<PositionKey>& position, const std::vector<FovKey>& fov,
                    uint32_t reserved = 0) {
        return Uint32(reserved).Name(name).Keys(rotation).Keys(position).Keys(fov);
    }

    const std::string& str() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
};
