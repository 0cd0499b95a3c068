// Reads .pxr camera-animation files into the in-memory model.
//
// A .pxr file, little-endian, read front to back:
//
//   "PXR1"
//   track count                         int32
//   per track:
//     reserved                          4 bytes, ignored
//     name                              1 to 30 bytes: up to and including the
//                                       first zero byte; 30 characters are
//                                       stored without one
//     rotation key count, keys          int32, count x (time, x, y, z, w)
//     position key count, keys          int32, count x (time, x, y, z)
//     field-of-view key count, keys     int32, count x (time, degrees)
//
// Whatever follows the last track is ignored.
//
// Any file is read without crashing: a file that ends early, or whose counts ask
// for more bytes than it has left, loads as a failure (track count -1) without
// allocating for the counts it lied about. A negative key count is an empty key
// list (count 0, no array); a negative track count is an animation without
// tracks.

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "animation/animation.h"
#include "os/win32.h"

// Key arrays are the file's bytes, copied as they are.
static_assert(std::endian::native == std::endian::little);

char gAnimationFolder[kAnimationFolderSize];

namespace {

constexpr char kMagic[4] = {'P', 'X', 'R', '1'};
constexpr int32_t kNotLoaded = -1;

// A track holds at least its reserved bytes, a one-byte name and three counts;
// a track count is believed only if the rest of the file could hold that many.
constexpr long kSmallestTrackSize = 4 + 1 + 3 * 4;

// ---------------------------------------------------------------------------
// The file being read, and how many of its bytes are still unread
// ---------------------------------------------------------------------------

struct Source {
    std::FILE* file;
    long remaining;
};

// The file's size, leaving it positioned at the start; -1 when unknown (as for
// a file of 2 GiB or more on the game's 32-bit runtime, which is then refused).
long FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

bool ReadBytes(Source& in, void* out, size_t size) {
    if (size > static_cast<unsigned long>(in.remaining)) return false;
    if (std::fread(out, 1, size, in.file) != size) return false;
    in.remaining -= static_cast<long>(size);
    return true;
}

bool ReadInt32(Source& in, int32_t& value) { return ReadBytes(in, &value, sizeof value); }

// ---------------------------------------------------------------------------
// Tracks
// ---------------------------------------------------------------------------

bool SkipReserved(Source& in) {
    char reserved[4];
    return ReadBytes(in, reserved, sizeof reserved);
}

// Byte by byte up to and including the first zero byte, or 30 bytes.
bool ReadName(Source& in, char (&name)[kTrackNameMax + 1]) {
    for (int length = 0; length < kTrackNameMax; ++length) {
        if (in.remaining <= 0) return false;
        const int c = std::getc(in.file);
        if (c == EOF) return false;
        --in.remaining;
        name[length] = static_cast<char>(c);
        if (c == 0) return true;
    }
    name[kTrackNameMax] = '\0';
    return true;
}

// A key count and that many keys, read with one call straight into the array.
template <class Key>
bool ReadKeys(Source& in, int32_t& count, Key*& keys) {
    count = 0;
    keys = nullptr;
    int32_t fileCount = 0;
    if (!ReadInt32(in, fileCount)) return false;
    if (fileCount <= 0) return true;  // negative: no keys
    if (fileCount > in.remaining / static_cast<long>(sizeof(Key))) return false;

    keys = new (std::nothrow) Key[fileCount];
    if (keys == nullptr) return false;
    count = fileCount;
    return ReadBytes(in, keys, static_cast<size_t>(fileCount) * sizeof(Key));
}

bool ReadTrack(Source& in, AnimationTrack& track) {
    return SkipReserved(in) &&                                     //
           ReadName(in, track.name) &&                             //
           ReadKeys(in, track.rotationCount, track.rotationKeys) &&  //
           ReadKeys(in, track.positionCount, track.positionKeys) &&  //
           ReadKeys(in, track.fovCount, track.fovKeys);
}

void ReleaseTracks(Animation& animation) {
    for (int32_t i = 0; i < animation.trackCount; ++i) {
        AnimationTrack& track = animation.tracks[i];
        delete[] track.rotationKeys;
        delete[] track.positionKeys;
        delete[] track.fovKeys;
    }
    delete[] animation.tracks;
    animation.tracks = nullptr;
}

// ---------------------------------------------------------------------------
// The whole file
// ---------------------------------------------------------------------------

bool ReadMagic(Source& in) {
    char magic[sizeof kMagic];
    return ReadBytes(in, magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof kMagic) == 0;
}

bool ReadTracks(Source& in, Animation& animation) {
    int32_t count = 0;
    if (!ReadInt32(in, count)) return false;
    animation.trackCount = 0;
    if (count <= 0) return true;  // negative: no tracks
    if (count > in.remaining / kSmallestTrackSize) return false;

    // Zeroed, so that a track left half-read releases cleanly.
    animation.tracks = new (std::nothrow) AnimationTrack[count]();
    if (animation.tracks == nullptr) return false;
    animation.trackCount = count;
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadTrack(in, animation.tracks[i])) return false;
    }
    return true;
}

// Reads the file into the animation; on failure the animation is left as
// "not loaded", holding nothing.
void ReadAnimation(std::FILE* file, Animation& animation) {
    Source in{file, FileSize(file)};
    if (in.remaining >= 0 && ReadMagic(in) && ReadTracks(in, animation)) return;
    ReleaseTracks(animation);
    animation.trackCount = kNotLoaded;
}

// ---------------------------------------------------------------------------
// Names and paths
// ---------------------------------------------------------------------------

void CopyFileName(Animation& animation, const char* fileName) {
    const size_t length = strnlen(fileName, kAnimationFileNameMax);
    std::memcpy(animation.fileName, fileName, length);
    animation.fileName[length] = '\0';
}

// folder + fileName, or false when the path does not fit in a Windows path.
bool BuildPath(char (&path)[os::kMaxPath], const char* folder, const char* fileName) {
    const size_t folderLength = strnlen(folder, kAnimationFolderSize);
    const size_t nameLength = std::strlen(fileName);
    if (folderLength + nameLength >= sizeof path) return false;
    std::memcpy(path, folder, folderLength);
    std::memcpy(path + folderLength, fileName, nameLength);
    path[folderLength + nameLength] = '\0';
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Interface
// ---------------------------------------------------------------------------

Animation* LoadAnimation(const char* fileName) {
    auto* animation = new (std::nothrow) Animation();
    if (animation == nullptr) return nullptr;
    animation->trackCount = kNotLoaded;
    if (fileName == nullptr) return animation;
    CopyFileName(*animation, fileName);

    char path[os::kMaxPath];
    if (!BuildPath(path, gAnimationFolder, fileName)) return animation;
    std::FILE* file = os::OpenFile(path, "rb");
    if (file == nullptr) return animation;
    ReadAnimation(file, *animation);
    std::fclose(file);
    return animation;
}

void FreeAnimation(Animation* animation) {
    if (animation == nullptr) return;
    ReleaseTracks(*animation);
    delete animation;
}

AnimationTrack* GetTrack(Animation* animation, int index) {
    if (animation == nullptr || index < 0 || index >= animation->trackCount) return nullptr;
    return &animation->tracks[index];
}
