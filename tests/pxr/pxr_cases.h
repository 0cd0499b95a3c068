// The files pxr's tests feed it, in one place: the in-process tests check
// what the Linux pxr says about each, and pxr_corpus writes them all out for
// the test that runs pxr.exe under Wine on the very same files.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "pxr_test_files.h"

namespace pxr_cases {

inline const RotationKey kLevel = {0, {0, 0, 0, 1}};
inline const HostQuat kHalfTurn = {0, 0, 0.70710677f, 0.70710677f};

struct File {
    const char* what;
    std::string bytes;
    std::string expected;  // what the test looks for; "" where it needs nothing
};

// Valid files of every shape, which dump then build must give back exactly.
inline std::vector<File> RoundTrip(const std::string& demo) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    return {
        {"the demo", demo, ""},
        {"no tracks", PxrBytes().Magic().Int32(0).str(), ""},
        {"30-character name, reserved word, odd floats",
         PxrBytes()
             .Magic()
             .Int32(1)
             .Track(std::string(30, 'N'), {{-0.0f, {-0.0f, 0, 0, 1}}, {1e-38f, kHalfTurn}, {1e30f, {0.5f, 0.5f, 0.5f, -0.5f}}},
                    {{0, huge, -tiny, 123456.789f}, {0.1f, -huge, 1e-38f, 0.3f}}, {{0, 1e-45f}}, 0xFFFFFFFF)
             .str(),
         ""},
        {"empty name, Latin-1 and control bytes in names, keys of one kind only",
         PxrBytes()
             .Magic()
             .Int32(3)
             .Track("", {kLevel}, {}, {})
             .Track("caf\xE9 \"q\" \\ \x01\x7F\x80\xFF", {kLevel, kLevel}, {}, {{0, 70}, {0, 71}})
             .Track("29 characters, then a zero..", {kLevel}, {{0, 1, 2, 3}}, {}, 7)
             .str(),
         ""},
        {"bytes after the last track", PxrBytes().Magic().Int32(1).Track("t", {kLevel}, {}, {}).Raw(std::string("\0\xFFjunk", 6)).str(), ""},
    };
}

// Files validate refuses, with the finding it must report. Offsets in a file
// with one track named "t": reserved bytes at 8, name at 12, rotation count
// at 14, rotation key k at 18 + 20 k.
inline std::vector<File> ValidateErrors(const std::string& demo) {
    const auto oneTrack = [] { return PxrBytes().Magic().Int32(1).Uint32(0).Name("t"); };
    return {
        {"truncated demo", demo.substr(0, 100),
         "offset 100: file ends inside rotation key 3 of track 0 \"orbit\" (rotation key count 73 at offset 18)"},
        {"cut after a whole key", demo.substr(0, 82), "offset 82: file ends before rotation key 3 of track 0 \"orbit\""},
        {"cut inside a name", demo.substr(0, 15), "offset 15: file ends inside the name of track 0"},
        {"another magic", PxrBytes().Magic("PXR2").Int32(0).str(),
         "offset 0: not a .pxr file: magic is \"PXR2\", expected \"PXR1\""},
        {"track count beyond the file", PxrBytes().Magic().Int32(2).Track("t", {kLevel}, {}, {}).str(),
         "offset 46: file ends before track 1 (track count 2 at offset 4)"},
        {"huge key count", oneTrack().Int32(0x7FFFFFFF).Raw("1234").str(),
         "offset 22: file ends inside rotation key 0 of track 0 \"t\" (rotation key count 2147483647 at offset 14)"},
        {"negative key count", oneTrack().Int32(-1).Keys(std::vector<PositionKey>{}).Keys(std::vector<FovKey>{}).str(),
         "offset 14: negative rotation key count -1 in track 0 \"t\""},
        {"falling time", oneTrack().Keys(std::vector<RotationKey>{{5, kHalfTurn}, {4, kHalfTurn}}).Int32(0).Int32(0).str(),
         "offset 38: rotation key 1 of track 0 \"t\": time 4 is below the previous key's 5"},
        {"not a number", oneTrack().Keys({kLevel}).Keys(std::vector<PositionKey>{{0, NAN, 0, 0}}).Int32(0).str(),
         "offset 46: position key 0 of track 0 \"t\": value nan is not a finite number"},
        {"infinite time", oneTrack().Keys({kLevel}).Int32(0).Keys(std::vector<FovKey>{{INFINITY, 70}}).str(),
         "offset 46: field-of-view key 0 of track 0 \"t\": time inf is not a finite number"},
        {"quaternion far from unit length", oneTrack().Keys(std::vector<RotationKey>{{0, {0, 0, 0, 0.5f}}}).Int32(0).Int32(0).str(),
         "offset 22: rotation key 0 of track 0 \"t\": quaternion length 0.5 is not 1"},
        {"no rotation keys", oneTrack().Int32(0).Int32(0).Int32(0).str(),
         "offset 14: track 0 \"t\" has no rotation keys: the plug-in does not play it"},
        {"negative rotation time",
         oneTrack().Keys(std::vector<RotationKey>{{-1, kHalfTurn}, {30, kHalfTurn}}).Int32(0).Int32(0).str(),
         "offset 18: rotation key 0 of track 0 \"t\": time -1 is below 0"},
        {"negative duration", oneTrack().Keys(std::vector<RotationKey>{{-0.5f, kHalfTurn}}).Int32(0).Int32(0).str(),
         "offset 18: rotation key 0 of track 0 \"t\": time -0.5 is below 0"},
        {"negative field-of-view time",
         oneTrack().Keys(std::vector<RotationKey>{{30, kHalfTurn}}).Int32(0).Keys(std::vector<FovKey>{{-2, 70}}).str(),
         "offset 46: field-of-view key 0 of track 0 \"t\": time -2 is below 0"},
    };
}

// Files validate accepts with at most one warning ("" for none). The last
// rotation key of a two-key track is at 38.
inline std::vector<File> ValidateWarnings() {
    const auto track = [](float lastTime) {
        return PxrBytes().Magic().Int32(1).Track("t", {kLevel, {lastTime, kHalfTurn}}, {}, {});
    };
    const auto fov = [](float degrees) {
        return PxrBytes().Magic().Int32(1).Track("t", {kLevel, {30, kHalfTurn}}, {}, {{0, degrees}}).str();
    };
    return {
        {"bytes after the last track", track(30).Raw("xyz").str(),
         "offset 66: warning: 3 bytes after the last track (the plug-in ignores them)"},
        // Playback runs a track for trunc(last time / 0.03) ms; 0.03f is a little below 0.03.
        {"last key at 0", track(0).str(), "offset 38: warning: track 0 \"t\" lasts 0 (1/30 s), under 1 ms of playback"},
        {"last key at 0.03", track(0.03f).str(), "offset 38: warning: track 0 \"t\" lasts 0.03 (1/30 s)"},
        {"last key at 0.0301", track(0.0301f).str(), ""},
        {"equal times: a cut", PxrBytes().Magic().Int32(1).Track("t", {kLevel, {5, kHalfTurn}, {5, {0, 0, 0, 1}}}, {}, {}).str(), ""},
        // A camera sees between 0 and 180 degrees. The field of view's value
        // follows its count at 62 and its time at 66.
        {"field of view -10", fov(-10),
         "offset 70: warning: field-of-view key 0 of track 0 \"t\": -10 degrees lies outside 0 to 180"},
        {"field of view 0", fov(0), "offset 70: warning: field-of-view key 0 of track 0 \"t\": 0 degrees"},
        {"field of view 200", fov(200), "offset 70: warning: field-of-view key 0 of track 0 \"t\": 200 degrees"},
        {"field of view 180", fov(180), "offset 70: warning: field-of-view key 0 of track 0 \"t\": 180 degrees"},
        {"field of view 0.5", fov(0.5f), ""},
        {"field of view 179.5", fov(179.5f), ""},
    };
}

// A file whose times info must call not finite.
inline std::string NotFiniteTimes() {
    return PxrBytes().Magic().Int32(1).Track("t", {kLevel, {INFINITY, kHalfTurn}}, {{NAN, 0, 0, 0}}, {}).str();
}

inline std::string OneTrack(const std::string& trackBody) { return R"({"tracks": [{"name": "t", )" + trackBody + "}]}"; }
inline const std::string kLevelKey = R"({"time": 0, "quat": [0, 0, 0, 1]})";

// Text as a Windows editor saves it in UTF-16, with or without the byte order
// mark (Notepad's "Unicode" is little-endian with the mark).
inline std::string Utf16(std::u16string_view text, bool bigEndian, bool mark = true) {
    std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// A description whose name holds a character beyond ASCII; the compiler
// writes it both as UTF-8 ("") and as UTF-16 (u"").
#define PXR_CASES_CAFE R"({"tracks": [{"name": "café", "rotation": [{"time": 0, "quat": [0, 0, 0, 1]}, {"time": 30, "quat": [0, 0, 0, 1]}]}]})"

// One description in each encoding build reads: all build the same file.
inline std::vector<File> Encodings() {
    const std::string utf8 = PXR_CASES_CAFE;
    const std::u16string_view utf16 = u"" PXR_CASES_CAFE;
    return {
        {"UTF-8", utf8, ""},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + utf8, ""},
        {"UTF-16LE with a byte order mark", Utf16(utf16, false), ""},
        {"UTF-16BE with a byte order mark", Utf16(utf16, true), ""},
        {"UTF-16LE without a mark", Utf16(utf16, false, false), ""},
        {"UTF-16BE without a mark", Utf16(utf16, true, false), ""},
    };
}

// JSON descriptions build refuses, with the start of its message.
inline std::vector<File> BuildRefusals() {
    return {
        {"31-character name", R"({"tracks": [{"name": ")" + std::string(31, 'n') + R"(", "rotation": [)" + kLevelKey + "]}]}",
         "/tracks/0/name: name of 31 characters is longer than 30"},
        {"character outside Latin-1", R"({"tracks": [{"name": "\u20ac", "rotation": [)" + kLevelKey + "]}]}",
         "/tracks/0/name: U+20AC cannot be stored"},
        {"falling time", OneTrack(R"("rotation": [{"time": 5, "quat": [0, 0, 0, 1]}, )" + kLevelKey + "]"),
         "/tracks/0/rotation/1/time: time 0 is below the previous key's 5"},
        {"falling seconds", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "fov": [{"seconds": 1, "fov": 70}, {"seconds": 0.5, "fov": 70}])"),
         "/tracks/0/fov/1/seconds: time 15 is below the previous key's 30"},
        {"time and seconds", OneTrack(R"("rotation": [{"time": 0, "seconds": 0, "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/0: has both \"time\" and \"seconds\""},
        {"quat and angles", OneTrack(R"("rotation": [{"time": 0, "quat": [0, 0, 0, 1], "angles": [0, 0, 0]}])"),
         "/tracks/0/rotation/0: has both \"quat\" and \"angles\""},
        {"no time", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "position": [{"pos": [1, 2, 3]}])"),
         "/tracks/0/position/0: missing \"time\" (or \"seconds\")"},
        {"mistyped time", OneTrack(R"("rotation": [{"time": "0", "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/0/time: expected a number"},
        {"short quat", OneTrack(R"("rotation": [{"time": 0, "quat": [0, 0, 1]}])"),
         "/tracks/0/rotation/0/quat: expected an array of 4 numbers"},
        {"quat far from unit length", OneTrack(R"("rotation": [{"time": 0, "quat": [0, 0, 0, 2]}])"),
         "/tracks/0/rotation/0/quat: length 2 is not 1"},
        {"number beyond float", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "fov": [{"time": 0, "fov": 1e39}])"),
         "/tracks/0/fov/0/fov: 1e39 is beyond the float range"},
        {"number beyond double", OneTrack(R"("rotation": [)" + kLevelKey + R"(, {"time": 1e400, "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/1/time: 1e400 is beyond the float range"},
        {"whole text a number beyond float", "-1e39", "top level: -1e39 is beyond the float range"},
        {"negative time", OneTrack(R"("rotation": [{"time": -1, "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/0/time: time -1 is below 0"},
        {"negative seconds", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "position": [{"seconds": -0.5, "pos": [0, 0, 0]}])"),
         "/tracks/0/position/0/seconds: time -15 is below 0"},
        {"duplicate key", R"({"tracks": [{"name": "a", "rotation": [)" + kLevelKey + R"(], "name": "b"}]})",
         "/tracks/0/name: duplicate key"},
        {"duplicate key in a later key", OneTrack(R"("rotation": [)" + kLevelKey + R"(, {"time": 1, "time": 2, "quat": [0, 0, 0, 1]}])"),
         "/tracks/0/rotation/1/time: duplicate key"},
        {"misspelt list", OneTrack(R"("rotation": [)" + kLevelKey + R"(], "postion": [])"),
         "/tracks/0/postion: unknown field"},
        {"no rotation keys", OneTrack(R"("rotation": [])"), "/tracks/0/rotation: a track needs a rotation key"},
        {"no tracks field", "{}", "top level: missing \"tracks\""},
        {"unknown top-level field", R"({"tracks": [], "track": []})", "/track: unknown field"},
        {"not JSON", R"({"tracks": [)", "parse error at line 1, column 13"},
        // Text build cannot decode, named by its encoding. The name's first
        // character is the 23rd of the text: at byte 44 of UTF-16, 46 after a mark.
        {"Latin-1 (Notepad's ANSI)", "// caf\xE9 in a comment is let be\n{\"tracks\": [{\"name\": \"caf\xE9\"}]}",
         "parse error at line 2, column 26: byte 0xE9 is not UTF-8: save the file as UTF-8 or UTF-16"},
        {"UTF-16LE, a character beyond Latin-1", Utf16(u"{\"tracks\": [{\"name\": \"\u20AC\"}]}", false),
         "/tracks/0/name: U+20AC cannot be stored"},
        {"UTF-16BE, a surrogate pair", Utf16(u"{\"tracks\": [{\"name\": \"\U0001F3A5\"}]}", true),
         "/tracks/0/name: U+1F3A5 cannot be stored"},
        {"UTF-16BE, the first half of a pair before a character", Utf16(u"{\"tracks\": [{\"name\": \"" + std::u16string(1, 0xD83D) + u"\uE000\"}]}", true),
         "not valid UTF-16BE: byte 46 holds half a surrogate pair (0xD83D) without the other half"},
        {"UTF-16LE cut between the halves of a pair", Utf16(u"{\"tracks\": [{\"name\": \"\U0001F3A5", false).substr(0, 48),
         "not valid UTF-16LE: byte 46 holds half a surrogate pair (0xD83C) without the other half"},
        {"UTF-16LE, second halves of pairs alone", Utf16(u"{\"tracks\": [{\"name\": \"" + std::u16string(2, 0xDE00) + u"\"}]}", false, false),
         "not valid UTF-16LE: byte 44 holds half a surrogate pair (0xDE00) without the other half"},
        {"UTF-16LE cut short", Utf16(u"{\"tracks\": []}\n", false).substr(0, 31),
         "UTF-16LE text of an odd number of bytes (31): its last character is cut short"},
        // Sequences shaped as UTF-8 that it forbids: the name's first byte at column 23.
        {"UTF-8, an overlong form", "{\"tracks\": [{\"name\": \"\xC0\xAF\"}]}",
         "parse error at line 1, column 23: byte 0xC0 is not UTF-8"},
        {"UTF-8, a surrogate (CESU-8)", "{\"tracks\": [{\"name\": \"\xED\xA0\xBD\xED\xBE\xA5\"}]}",
         "parse error at line 1, column 23: byte 0xED is not UTF-8"},
        {"UTF-8, beyond U+10FFFF", "{\"tracks\": [{\"name\": \"\xF4\x90\x80\x80\"}]}",
         "parse error at line 1, column 23: byte 0xF4 is not UTF-8"},
        {"UTF-8 with a mark, then Latin-1", "\xEF\xBB\xBF{\"tracks\": [{\"name\": \"\xE9\"}]}",
         "parse error at line 1, column 23: byte 0xE9 is not UTF-8"},
        {"UTF-32LE", "\xFF\xFE" + std::string("\0\0{\0\0\0}\0\0\0", 10),
         "UTF-32LE text, which pxr does not read: save the file as UTF-8"},
        {"UTF-32LE without a mark", std::string("{\0\0\0}\0\0\0", 8), "UTF-32LE text, which pxr does not read"},
        {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0{\0\0\0}", 12), "UTF-32BE text, which pxr does not read"},
        {"UTF-32BE without a mark", std::string("\0\0\0{\0\0\0}", 8), "UTF-32BE text, which pxr does not read"},
    };
}

// JSON descriptions build accepts: seconds and angles; equal times (a cut);
// a track that ends at once (built with a warning).
inline const std::string kSecondsAndAngles = OneTrack(R"("rotation": [{"seconds": 1.5, "angles": [30, 20, 45]}])");
inline const std::string kCut =
    OneTrack(R"("rotation": [)" + kLevelKey + R"(, {"time": 9, "quat": [0, 0, 0, 1]}, {"time": 9, "quat": [0, 0, 1, 0]}])");
inline const std::string kShort = OneTrack(R"("rotation": [)" + kLevelKey + "]");

// Shaping, whose keys come from sums of pxr's own: even timing along a smooth
// curve with a cut closer than a frame, an ease, a point passed closely, the
// start pose.
inline const std::string kShaped = R"({"tracks": [
  {"name": "even", "timing": "even", "smooth": {"rate": 30}, "ease": {"in": 0.5, "out": 1},
   "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 6, "angles": [-20, 5, 140]}],
   "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 0.2, "pos": [7, 3, 1]},
                {"seconds": 0.3, "pos": [9, 9, 2]}, {"seconds": 0.3005, "pos": [40, 9, 2]},
                {"seconds": 5, "pos": [30, 25, 4]}, {"seconds": 6, "pos": [20, 30, 0]}],
   "fov": [{"seconds": 0, "fov": 70}, {"seconds": 2, "fov": 30, "ease": 0.5}, {"seconds": 6, "fov": 90}]},
  {"name": "pass", "lookAt": [0, 0.5, 0.25], "startPose": "first key", "ease": {"in": 1, "out": 1},
   "position": [{"seconds": 0, "pos": [-20, 0, 0]}, {"seconds": 4, "pos": [20, 0, 0]}]}]})";

}  // namespace pxr_cases
