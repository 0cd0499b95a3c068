/*
 * Turns .pxr bytes into a File with the offset of each part, checks the values read, writes a File
 * back to bytes and words the messages. Parsing runs front to back through one Cursor; where
 * nothing more can be read, the error is recorded first and Stop is thrown, so the result keeps
 * what was read up to there. Checking is a separate pass that works out each finding's place from
 * the count offsets saved while parsing. Reading and writing must agree on the field order, the
 * byte order and the rule for ending a name.
 */
#include "pxr_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace pxr {

namespace {

// ---------------------------------------------------------------------------
// Key kinds: how each list is stored and named
// ---------------------------------------------------------------------------

template <class Key>
struct KeyKind;

template <>
struct KeyKind<RotationKey> {
    static constexpr const char* kName = "rotation";
    // The time and the four quaternion components.
    static constexpr int kFloats = 5;
};
template <>
struct KeyKind<PositionKey> {
    static constexpr const char* kName = "position";
    static constexpr int kFloats = 4;
};
template <>
struct KeyKind<FovKey> {
    static constexpr const char* kName = "field-of-view";
    static constexpr int kFloats = 2;
};

// A key's fields in file order: time first.
template <class Key>
std::array<float, KeyKind<Key>::kFloats> Fields(const Key& key) {
    std::array<float, KeyKind<Key>::kFloats> fields;
    // Breaks the build when a key struct gains a field or padding without kFloats following, since
    // the copy below takes the struct's memory as plain floats.
    static_assert(sizeof fields == sizeof key);
    std::memcpy(fields.data(), &key, sizeof key);
    return fields;
}

// ---------------------------------------------------------------------------
// Reading bytes front to back
// ---------------------------------------------------------------------------

class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    size_t offset() const { return offset_; }
    size_t remaining() const { return bytes_.size() - offset_; }
    size_t size() const { return bytes_.size(); }

    // Gives fewer bytes than asked near the end, because substr cuts the count; callers that need
    // all of them call Need first.
    std::string_view Take(size_t count) {
        const std::string_view taken = bytes_.substr(offset_, count);
        offset_ += taken.size();
        return taken;
    }
    uint32_t Uint32() {
        const std::string_view b = Take(4);
        uint32_t value = 0;
        // Builds the value from the last byte down, so the lowest byte comes first in the file on
        // any host: 01 02 00 00 gives 0x0201, 513. Four bytes must remain, or b is indexed past
        // its end.
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
        return value;
    }
    // FF FF FF FF becomes -1, which is how the callers notice a negative count.
    int32_t Int32() { return static_cast<int32_t>(Uint32()); }

private:
    std::string_view bytes_;
    size_t offset_ = 0;
};

// Stops parsing: the file ended early or holds nothing more to read.
struct Stop {};

// Good for one Run, which moves the result out. The bytes are only viewed, so they must outlive
// the parser.
class Parser {
public:
    explicit Parser(std::string_view bytes) : in_(bytes) {}

    ParsedFile Run() {
        try {
            ReadMagic();
            ReadTracks();
            // Reached only when no Stop was thrown: for a file cut short, the trailing bytes stay
            // empty and their offset 0.
            result_.trailingOffset = in_.offset();
            result_.file.trailing = std::string(in_.Take(in_.remaining()));
        } catch (const Stop&) {
        }
        return std::move(result_);
    }

private:
    void Error(size_t offset, std::string message) {
        result_.layoutErrors.push_back({Problem::kLayout, offset, std::move(message)});
    }
    [[noreturn]] void EndsInside(const std::string& what) {
        // The offset is the file's end, where the missing bytes should have been, not the start of
        // the field.
        Error(in_.size(), "file ends inside " + what);
        throw Stop{};
    }
    void Need(size_t bytes, const std::string& what) {
        if (in_.remaining() < bytes) EndsInside(what);
    }

    void ReadMagic() {
        Need(kMagic.size(), "the magic \"PXR1\"");
        const std::string_view magic = in_.Take(kMagic.size());
        if (magic != kMagic) {
            Error(0, "not a .pxr file: magic is " + Quoted(magic) + ", expected \"PXR1\"");
            throw Stop{};
        }
    }

    void ReadTracks() {
        Need(4, "the track count");
        const size_t countOffset = in_.offset();
        int32_t count = in_.Int32();
        if (count < 0) {
            Error(countOffset, "negative track count " + std::to_string(count));
            // Parsing goes on as if there were no tracks, so all that follows the count ends up as
            // trailing bytes.
            count = 0;
        }
        for (int32_t i = 0; i < count; ++i) {
            // Tested before ReadTrack so that a file ending exactly between tracks is told apart
            // from one ending inside a track. It also stops a huge count as soon as the bytes run
            // out, as nothing is allocated from the count itself.
            if (in_.remaining() == 0) {
                Error(in_.size(), "file ends before track " + std::to_string(i) + " (track count " +
                                      std::to_string(count) + " at offset " + std::to_string(countOffset) + ")");
                throw Stop{};
            }
            ReadTrack(static_cast<size_t>(i));
            // Not reached when ReadTrack throws: a track cut short stays in the list but is not
            // counted here, and CheckTrack relies on that.
            ++result_.completeTracks;
        }
    }

    void ReadTrack(size_t index) {
        // Both lists grow before anything is read, so they keep the same length even if Stop is
        // thrown halfway. The references hold because neither list grows again until the next
        // track.
        Track& track = result_.file.tracks.emplace_back();
        TrackOffsets& at = result_.offsets.emplace_back();
        const std::string number = "track " + std::to_string(index);

        at.reserved = in_.offset();
        Need(4, "the reserved bytes of " + number);
        track.reserved = in_.Uint32();
        ReadName(track.name, number);

        const std::string described = DescribeTrack(index, track.name);
        at.rotationCount = in_.offset();
        ReadKeys(track.rotation, described);
        at.positionCount = in_.offset();
        ReadKeys(track.position, described);
        at.fovCount = in_.offset();
        ReadKeys(track.fov, described);
    }

    // Up to and including the first zero byte, or 30 bytes.
    void ReadName(std::string& name, const std::string& number) {
        // A name that fills all the bytes allowed has no zero after it, so the next byte already
        // belongs to the rotation key count. Write follows the same rule.
        while (name.size() < static_cast<size_t>(kTrackNameMax)) {
            if (in_.remaining() == 0) EndsInside("the name of " + number);
            const char c = in_.Take(1)[0];
            if (c == '\0') return;
            name.push_back(c);
        }
    }

    template <class Key>
    void ReadKeys(std::vector<Key>& keys, const std::string& track) {
        const std::string kind = KeyKind<Key>::kName;
        Need(4, "the " + kind + " key count of " + track);
        const size_t countOffset = in_.offset();
        const int32_t count = in_.Int32();
        if (count < 0) {
            Error(countOffset, "negative " + kind + " key count " + std::to_string(count) + " in " + track);
            // The list stays empty and no Stop is thrown: reading goes on with the field right
            // after the count.
            return;
        }
        // Comparing the count with the whole keys left, before resizing, keeps a damaged count
        // from allocating memory, and dividing avoids an overflowing product. With 50 bytes left
        // and rotation keys of 20, whole is 2 and 10 bytes remain: a count of 3 reports the end
        // inside key 2. With 40 left it would be before key 2.
        const size_t whole = in_.remaining() / sizeof(Key);
        if (static_cast<size_t>(count) > whole) {
            const bool inside = in_.remaining() % sizeof(Key) != 0;
            Error(in_.size(), std::string("file ends ") + (inside ? "inside " : "before ") + kind + " key " +
                                  std::to_string(whole) + " of " + track + " (" + kind + " key count " +
                                  std::to_string(count) + " at offset " + std::to_string(countOffset) + ")");
            throw Stop{};
        }
        keys.resize(static_cast<size_t>(count));
        const std::string_view bytes = in_.Take(keys.size() * sizeof(Key));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) std::memcpy(keys.data(), bytes.data(), bytes.size());
    }

    Cursor in_;
    ParsedFile result_;
};

// ---------------------------------------------------------------------------
// Content checks
// ---------------------------------------------------------------------------

class ContentChecker {
public:
    // Keeps a reference, so the parsed file must outlive the checker.
    explicit ContentChecker(const ParsedFile& parsed) : parsed_(parsed) {}

    std::vector<Finding> Run() {
        const File& file = parsed_.file;
        for (size_t i = 0; i < file.tracks.size(); ++i) CheckTrack(i);
        if (!file.trailing.empty()) {
            findings_.push_back({Problem::kTrailingBytes, parsed_.trailingOffset,
                                 std::to_string(file.trailing.size()) +
                                     " bytes after the last track (the plug-in ignores them)"});
        }
        return std::move(findings_);
    }

private:
    void CheckTrack(size_t index) {
        const Track& track = parsed_.file.tracks[index];
        const TrackOffsets& at = parsed_.offsets[index];
        const std::string described = DescribeTrack(index, track.name);
        // A track cut short may lack rotation keys only because the file ended, which is already a
        // layout error, so only complete tracks are reported.
        if (track.rotation.empty() && index < parsed_.completeTracks) {
            findings_.push_back({Problem::kNoRotation, at.rotationCount,
                                 described + " has no rotation keys: the plug-in does not play it"});
        }
        // The first key follows its four-byte count. For a list that was never reached the offset
        // means nothing, but the list is empty and no finding uses it.
        CheckKeys(track.rotation, at.rotationCount + 4, described);
        CheckKeys(track.position, at.positionCount + 4, described);
        CheckKeys(track.fov, at.fovCount + 4, described);
        CheckDuration(track.rotation, at.rotationCount + 4, described);
    }

    // The length of a track is the time of its last rotation key.
    void CheckDuration(const std::vector<RotationKey>& keys, size_t firstKeyOffset, const std::string& track) {
        if (keys.empty()) return;
        const float duration = keys.back().time;
        if (!std::isfinite(duration) || duration < 0) return;  // reported as an error already
        const std::string warning = EndsAtOnceWarning(duration);
        if (warning.empty()) return;
        findings_.push_back({Problem::kEndsAtOnce, firstKeyOffset + (keys.size() - 1) * sizeof(RotationKey),
                             track + " " + warning});
    }

    template <class Key>
    void CheckKeys(const std::vector<Key>& keys, size_t firstKeyOffset, const std::string& track) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const size_t offset = firstKeyOffset + k * sizeof(Key);
            const std::string key = std::string(KeyKind<Key>::kName) + " key " + std::to_string(k) + " of " + track;
            // A key with a NaN or infinite field gets this one finding and no further checks,
            // since comparisons and lengths would say nothing useful about it.
            if (!AllFinite(keys[k], offset, key)) continue;
            if (keys[k].time < 0) {
                findings_.push_back({Problem::kNegativeTime, offset,
                                     key + ": time " + FormatFloat(keys[k].time) +
                                         " is below 0 (times count from the start of the track)"});
            }
            // Compares with the key just before, not with the highest time so far: times 0, 10, 5,
            // 7 report only the 5. A previous time of NaN compares false and reports nothing.
            if (k > 0 && keys[k].time < keys[k - 1].time) {
                findings_.push_back({Problem::kTimeOrder, offset,
                                     key + ": time " + FormatFloat(keys[k].time) + " is below the previous key's " +
                                         FormatFloat(keys[k - 1].time)});
            }
            CheckUnitLength(keys[k], offset, key);
            CheckFieldOfView(keys[k], offset, key);
        }
    }

    // Reports the first field that is not finite.
    template <class Key>
    bool AllFinite(const Key& key, size_t offset, const std::string& described) {
        const auto fields = Fields(key);
        for (size_t f = 0; f < fields.size(); ++f) {
            if (std::isfinite(fields[f])) continue;
            const std::string field = f == 0 ? "time" : "value";
            // Each field is a four-byte float, so the finding points at the field itself: the
            // third one lies 8 bytes into the key.
            findings_.push_back({Problem::kNotFinite, offset + 4 * f,
                                 described + ": " + field + " " + FormatFloat(fields[f]) + " is not a finite number"});
            return false;
        }
        return true;
    }

    void CheckUnitLength(const RotationKey& key, size_t offset, const std::string& described) {
        const HostQuat& q = key.rotation;
        // Summed in double because the square of a large finite float, such as 1e20, would
        // overflow to infinity in float. A quaternion 0 0 0.7 0.7 has length 0.98995, about 0.01
        // off 1, and is reported.
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        if (std::fabs(1.0 - length) > kUnitLengthTolerance) {
            findings_.push_back({Problem::kNotUnit, offset + 4,
                                 described + ": quaternion length " + FormatFloat(float(length)) + " is not 1"});
        }
    }
    // Chosen for the other key kinds, which have no quaternion; for a RotationKey the non-template
    // overload above wins. CheckFieldOfView is split the same way.
    template <class Key>
    void CheckUnitLength(const Key&, size_t, const std::string&) {}

    // The plug-in plays any angle it is given, but a camera sees only between
    // 0 and 180 degrees: 0 or less, or 180 and more, is a slip of the author's.
    void CheckFieldOfView(const FovKey& key, size_t offset, const std::string& described) {
        if (key.fov > 0 && key.fov < 180) return;
        findings_.push_back({Problem::kFovOutOfRange, offset + 4,
                             described + ": " + FormatFloat(key.fov) +
                                 " degrees lies outside 0 to 180 (the plug-in plays it as it is)"});
    }
    template <class Key>
    void CheckFieldOfView(const Key&, size_t, const std::string&) {}

    const ParsedFile& parsed_;
    std::vector<Finding> findings_;
};

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

void AppendUint32(std::string& out, uint32_t value) {
    // Lowest byte first, the reverse of Cursor::Uint32: 513 goes out as 01 02 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Writes the count and then each key's floats by their bit patterns, not as converted numbers, so
// that even a negative zero keeps its sign.
template <class Key>
void AppendKeys(std::string& out, const std::vector<Key>& keys) {
    AppendUint32(out, static_cast<uint32_t>(keys.size()));
    for (const Key& key : keys) {
        for (const float field : Fields(key)) {
            uint32_t bits;
            std::memcpy(&bits, &field, sizeof bits);
            AppendUint32(out, bits);
        }
    }
}

}  // namespace

// The result owns copies of the names, keys and trailing bytes, so the input may go away after the
// call.
ParsedFile Parse(std::string_view bytes) { return Parser(bytes).Run(); }

std::vector<Finding> CheckContent(const ParsedFile& parsed) { return ContentChecker(parsed).Run(); }

// Counts come from the lists' sizes, so a file read with a negative count is written with 0 there
// and does not copy byte for byte.
std::string Write(const File& file) {
    std::string out(kMagic);
    AppendUint32(out, static_cast<uint32_t>(file.tracks.size()));
    for (const Track& track : file.tracks) {
        AppendUint32(out, track.reserved);
        out += track.name;
        // Only a name shorter than the limit gets a closing zero. The name itself must hold no
        // zero byte and not exceed the limit, or ReadName would stop elsewhere and the key counts
        // would be read from the wrong place.
        if (track.name.size() < static_cast<size_t>(kTrackNameMax)) out.push_back('\0');
        AppendKeys(out, track.rotation);
        AppendKeys(out, track.position);
        AppendKeys(out, track.fov);
    }
    return out + file.trailing;
}

// A duration of 1 gives 33.3, cut to 33 ms; 0.02 gives 0.67, cut to 0.
double PlaybackMs(float duration) { return std::trunc(static_cast<double>(duration) / kTimeUnitsPerMs); }

std::string EndsAtOnceWarning(float duration) {
    // A NaN or infinite duration is not equal to 0 either and gives no warning.
    if (PlaybackMs(duration) != 0) return "";
    return "lasts " + FormatFloat(duration) + " (1/30 s), under 1 ms of playback: the plug-in ends it on its first frame";
}

std::string DescribeTrack(size_t index, std::string_view name) {
    return "track " + std::to_string(index) + " " + Quoted(name);
}

std::string Quoted(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char c : bytes) {
        // Plain char may be signed, and a negative value would index kHex out of range. Byte 0xE9
        // comes out as \xe9, and a quote as \x22.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            text.push_back(c);
        } else {
            text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return text + "\"";
}

std::string FormatFloat(float value) {
    char buffer[32];
    // Does not depend on the locale and writes no closing zero, hence the string is built up to
    // result.ptr. The shortest form of a float fits the buffer easily, and NaN and infinity come
    // out as words, which AllFinite's message uses.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace pxr
