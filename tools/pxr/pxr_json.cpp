/*
 * Converts between File and JSON text. ToJsonText puts the text together by hand, key by key.
 * FromJsonText works in stages: JsonTextAsUtf8 settles the encoding, a TextCheck walk finds what
 * the parsed tree would hide, the library builds the tree, and ReadFile goes down through
 * ReadTrack to the single keys. The readers pass the JSON path of their value along, so that
 * Refuse can name the place in its BuildError. Shaping fields exist only in the text: ReadTrack
 * hands them to Resolve and keeps the track that comes back.
 */
#include "pxr_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "rotation.h"
#include "shaping.h"
#include "smooth.h"

namespace pxr {

namespace {

// Numbers are floats from end to end: read with strtof, written as the
// shortest text for the float itself, so that nothing is lost on the way.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// ---------------------------------------------------------------------------
// Names: Latin-1 bytes and JSON text
// ---------------------------------------------------------------------------

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        // char may be signed, and a negative value would fail the comparison and the shift below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            // Two bytes are enough for 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

// The code point at text[i] (valid UTF-8, as the JSON parser checks) and its
// length in bytes.
char32_t DecodeUtf8(const std::string& text, size_t i, size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shifted mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for
    // three, 0x07 for four. For 0xC3 0xA9 the lead leaves 3, and the next byte's six bits make it
    // 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
    return code;
}

std::string CodePointName(char32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return buffer;
}

// ---------------------------------------------------------------------------
// Hex for trailing bytes
// ---------------------------------------------------------------------------

std::string ToHex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += {kHex[byte >> 4], kHex[byte & 0xF]};
    }
    return hex;
}

// Takes both cases, although ToHex writes lower case only; -1 tells ReadTrailing that the
// character is no hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ===========================================================================
// dump
// ===========================================================================

std::string Number(float value) { return Json(value).dump(); }

std::string Numbers(std::initializer_list<float> values) {
    std::string text = "[";
    // Text longer than the opening bracket already holds a number, so a comma has to come first.
    for (const float v : values) text += (text.size() > 1 ? ", " : "") + Number(v);
    return text + "]";
}

std::string KeyText(const RotationKey& k) {
    // The order x, y, z, w is the one in which ReadRotation takes the four numbers back.
    const HostQuat& q = k.rotation;
    return "{\"time\": " + Number(k.time) + ", \"quat\": " + Numbers({q.x, q.y, q.z, q.w}) + "}";
}
std::string KeyText(const PositionKey& k) {
    return "{\"time\": " + Number(k.time) + ", \"pos\": " + Numbers({k.x, k.y, k.z}) + "}";
}
std::string KeyText(const FovKey& k) { return "{\"time\": " + Number(k.time) + ", \"fov\": " + Number(k.fov) + "}"; }

// Puts one key on each line; the overload of KeyText for the key type supplies the fields. The
// indentation is fixed for a list that stands directly inside a track, as TrackText places it.
template <class Key>
std::string ListText(const std::vector<Key>& keys) {
    if (keys.empty()) return "[]";
    std::string text = "[";
    for (size_t k = 0; k < keys.size(); ++k) text += (k ? ",\n        " : "\n        ") + KeyText(keys[k]);
    return text + "\n      ]";
}

std::string TrackText(const Track& track) {
    // dump escapes quotes and control characters but throws on text that is not UTF-8, so the
    // Latin-1 name has to be converted first.
    std::string text = "    {\n      \"name\": " + Json(Latin1ToUtf8(track.name)).dump();
    // Zero is left out of the text; ReadTrack in turn sets the field only where the text has it.
    if (track.reserved != 0) text += ",\n      \"reserved\": " + std::to_string(track.reserved);
    text += ",\n      \"rotation\": " + ListText(track.rotation);
    text += ",\n      \"position\": " + ListText(track.position);
    text += ",\n      \"fov\": " + ListText(track.fov);
    return text + "\n    }";
}

// ===========================================================================
// build
// ===========================================================================

// ---------------------------------------------------------------------------
// The text's encoding
// ---------------------------------------------------------------------------

// Windows editors save "Unicode" text as UTF-16 (Notepad: little-endian, with
// a byte order mark), and some put a mark before UTF-8 too. Both are read, as
// UTF-8 without the mark, which is what the parser takes. Without a mark the
// zero bytes give the encoding away: JSON text starts with an ASCII character.
// UTF-32 is named and refused: no editor an author uses writes it.

void AppendUtf8(std::string& text, char32_t code) {
    // Picks the shortest form for the code point: U+20AC is below 0x10000 and becomes 0xE2 0x82
    // 0xAC. Surrogates are not checked here; Utf16ToUtf8 joins or refuses them before it calls.
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    } else if (code < 0x10000) {
        text += {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (code & 0x3F))};
    } else {
        text += {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
    }
}

std::string Hex4(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", value);
    return buffer;
}

// UTF-16 text from byte `start` of `bytes` on, as UTF-8. Offsets in messages
// count from the start of the file.
std::string Utf16ToUtf8(std::string_view bytes, size_t start, bool bigEndian) {
    const std::string name = bigEndian ? "UTF-16BE" : "UTF-16LE";
    // start must not be beyond the end, or the subtraction would wrap; the callers pass 2 after
    // matching a two-byte mark, or 0. An even count also lets unit read bytes i and i + 1 without
    // a check of its own.
    if ((bytes.size() - start) % 2 != 0) {
        throw BuildError(name + " text of an odd number of bytes (" + std::to_string(bytes.size()) +
                         "): its last character is cut short");
    }
    const auto unit = [&](size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string text;
    text.reserve(bytes.size() - start);
    for (size_t i = start; i < bytes.size(); i += 2) {
        char32_t code = unit(i);
        if (code >= 0xD800 && code < 0xE000) {
            const bool high = code < 0xDC00;
            // At the end of the text next is 0, which is no low surrogate, so a high half in last
            // place is refused below like one followed by an ordinary character.
            const char32_t next = i + 2 < bytes.size() ? unit(i + 2) : 0;
            if (!high || next < 0xDC00 || next >= 0xE000) {
                throw BuildError("not valid " + name + ": byte " + std::to_string(i) + " holds half a surrogate pair (" +
                                 Hex4(code) + ") without the other half");
            }
            // Each half carries ten bits. For 0xD83D 0xDE00 this is 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
            // Steps over the low half; the loop's own step covers the high one.
            i += 2;
        }
        AppendUtf8(text, code);
    }
    return text;
}

// The length of the well-formed UTF-8 sequence at text[i]; 0 where none starts.
size_t Utf8Length(std::string_view text, size_t i) {
    // Past the end this gives 0, which is no trail byte, so a sequence cut off by the end of the
    // text counts as malformed. i itself must lie inside the text, or the 0 would pass for an
    // ASCII character.
    const auto at = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned lead = at(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // of the second byte; the others are 80 to BF
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII, and 0x80
    // to 0xBF because they are trail bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // For example, 0xE0 0x9F 0xBF would spell U+07FF, which fits in two bytes.
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (at(1) < low || at(1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (at(k) < 0x80 || at(k) > 0xBF) return 0;
    }
    return length;
}

// Refuses text in another encoding (Notepad's "ANSI" is the likely one) that
// the parser stopped in after `read` bytes: the byte's line and column, and
// what to do, in place of the parser's message, which shows the raw byte.
[[noreturn]] void NotUtf8(std::string_view text, size_t read) {
    // The parser skips comments unchecked: the culprit is the last bad
    // sequence it read, named by its first byte.
    std::optional<size_t> culprit;
    // Stops at read, so that bad bytes which the parser never reached are not blamed. Each later
    // find replaces the earlier one, which leaves the last.
    for (size_t i = 0; i < text.size() && i < read;) {
        const size_t length = Utf8Length(text, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // The bad byte is stepped over in any case, so the loop moves on; its trail bytes go with
        // it, or the last of them would be named as the culprit instead.
        culprit = i++;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;  // its trail bytes
    }
    if (!culprit) throw BuildError("the text is not UTF-8: save the file as UTF-8 or UTF-16");
    // Without an earlier newline rfind gives npos, and adding 1 wraps it to 0. With a newline at
    // offset 9 and the culprit at 14, the line starts at 10 and the column is 5; columns count
    // bytes.
    const size_t lineStart = text.rfind('\n', *culprit) + 1;  // 0 on the first line
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(*culprit), '\n') + 1;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[*culprit]));
    throw BuildError("parse error at line " + std::to_string(line) + ", column " +
                     std::to_string(*culprit - lineStart + 1) + ": byte " + byte +
                     " is not UTF-8: save the file as UTF-8 or UTF-16");
}

// The JSON text in `bytes` as UTF-8 without a byte order mark.
std::string JsonTextAsUtf8(std::string_view bytes) {
    // substr shortens itself to the text there is, so input shorter than the mark simply does not
    // match.
    const auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    const auto zero = [&](size_t i) { return bytes[i] == '\0'; };
    using namespace std::string_view_literals;
    const char* utf32 = nullptr;
    // UTF-32 has to be ruled out before UTF-16, because its little-endian mark FF FE 00 00 begins
    // with the UTF-16 mark FF FE. The sv suffix keeps the zero bytes in the literals, where a
    // plain C string would end at the first one.
    if (starts("\0\0\xFE\xFF"sv) || (bytes.size() >= 4 && zero(0) && zero(1) && zero(2) && !zero(3))) {
        utf32 = "UTF-32BE";
    } else if (starts("\xFF\xFE\0\0"sv) || (bytes.size() >= 4 && !zero(0) && zero(1) && zero(2) && zero(3))) {
        utf32 = "UTF-32LE";
    }
    if (utf32 != nullptr) throw BuildError(std::string(utf32) + " text, which pxr does not read: save the file as UTF-8");
    if (starts("\xEF\xBB\xBF"sv)) return std::string(bytes.substr(3));
    if (starts("\xFF\xFE"sv)) return Utf16ToUtf8(bytes, 2, false);
    if (starts("\xFE\xFF"sv)) return Utf16ToUtf8(bytes, 2, true);
    // An ASCII character in UTF-16 has exactly one zero byte. An opening brace is 7B 00 in
    // little-endian and 00 7B in big-endian, so a zero in first place means big-endian.
    if (bytes.size() >= 2 && zero(0) != zero(1)) return Utf16ToUtf8(bytes, 0, zero(0));
    return std::string(bytes);
}

// ---------------------------------------------------------------------------
// JSON paths and refusals
// ---------------------------------------------------------------------------

std::string Child(const std::string& path, std::string_view key) {
    // JSON Pointer escaping, so that a slash inside a key is not taken for a separator: key "a/b"
    // under "/tracks" gives "/tracks/a~1b". The tilde is escaped too, or "~1" in a key would be
    // ambiguous.
    std::string escaped;
    for (const char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped.push_back(c);
    }
    return path + "/" + escaped;
}
std::string Child(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw BuildError((path.empty() ? std::string("top level") : path) + ": " + why);
}

// Null means that the field is absent; a field holding JSON null is still found and is left to its
// reader to refuse. The pointer leads into the object and is good only as long as that stays
// unchanged.
const Json* Find(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& Required(const Json& object, const std::string& path, const char* key) {
    const Json* value = Find(object, key);
    if (value == nullptr) Refuse(path, std::string("missing \"") + key + "\"");
    return *value;
}

// Unknown fields are refused, so a misspelt optional field gives an error instead of being ignored
// without a word. A new field has to be added to the list at the call as well as to the code that
// reads it.
void ExpectObject(const Json& value, const std::string& path, std::initializer_list<std::string_view> fields) {
    if (!value.is_object()) Refuse(path, "expected an object");
    for (const auto& [key, unused] : value.items()) {
        if (std::find(fields.begin(), fields.end(), key) == fields.end()) Refuse(Child(path, key), "unknown field");
    }
}

void ExpectArray(const Json& value, const std::string& path) {
    if (!value.is_array()) Refuse(path, "expected an array");
}

void RefuseBoth(const Json& object, const std::string& path, const char* a, const char* b) {
    if (Find(object, a) && Find(object, b)) Refuse(path, std::string("has both \"") + a + "\" and \"" + b + "\"");
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

float FiniteFloat(const Json& value, const std::string& path) {
    if (!value.is_number()) Refuse(path, "expected a number");
    // Integers are accepted too and rounded to the nearest float: 16777217 becomes 16777216.
    const float number = value.get<float>();
    if (!std::isfinite(number)) Refuse(path, "not a finite float");
    return number;
}

template <size_t N>
std::array<float, N> FiniteFloats(const Json& value, const std::string& path) {
    if (!value.is_array() || value.size() != N) Refuse(path, "expected an array of " + std::to_string(N) + " numbers");
    std::array<float, N> numbers;
    for (size_t i = 0; i < N; ++i) numbers[i] = FiniteFloat(value[i], Child(path, i));
    return numbers;
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

struct KeyTime {
    float time;        // 1/30 s
    std::string path;  // of "time" or "seconds"
};

// Gives the time in units of 1/30 s whichever field was used: "seconds": 1.5 and "time": 45 come
// out the same. The path returned is that of the field actually present, so that ReadKeys can
// complain about the one in the text.
KeyTime ReadTime(const Json& key, const std::string& path) {
    RefuseBoth(key, path, "time", "seconds");
    if (const Json* time = Find(key, "time")) {
        const std::string timePath = Child(path, "time");
        return {FiniteFloat(*time, timePath), timePath};
    }
    if (const Json* seconds = Find(key, "seconds")) {
        const std::string secondsPath = Child(path, "seconds");
        const auto time = static_cast<float>(double(FiniteFloat(*seconds, secondsPath)) * kTimeUnitsPerSecond);
        // A finite number of seconds can still leave the float range once multiplied, as 3e38
        // does.
        if (!std::isfinite(time)) Refuse(secondsPath, "too large for a float time");
        return {time, secondsPath};
    }
    Refuse(path, "missing \"time\" (or \"seconds\")");
}

HostQuat ReadRotation(const Json& key, const std::string& path) {
    RefuseBoth(key, path, "quat", "angles");
    if (const Json* quat = Find(key, "quat")) {
        const std::string quatPath = Child(path, "quat");
        const auto q = FiniteFloats<4>(*quat, quatPath);
        // Summed in double, where the squares of finite floats cannot overflow.
        const double length = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] +
                                         double(q[3]) * q[3]);
        if (std::fabs(1.0 - length) > kUnitLengthTolerance) {
            Refuse(quatPath, "length " + FormatFloat(float(length)) + " is not 1");
        }
        // Stored exactly as given, not normalised, so a quaternion within the tolerance keeps its
        // numbers.
        return {q[0], q[1], q[2], q[3]};
    }
    if (const Json* angles = Find(key, "angles")) {
        const auto a = FiniteFloats<3>(*angles, Child(path, "angles"));
        return QuaternionFromAngles(a[0], a[1], a[2]);
    }
    Refuse(path, "missing \"quat\" (or \"angles\")");
}

// The time comes in ready from ReadKeys. It and "ease" are in the field list only so that they are
// not refused as unknown; ReadShaping reads the easing.
RotationKey ReadRotationKey(const Json& key, const std::string& path, float time) {
    ExpectObject(key, path, {"time", "seconds", "quat", "angles", "ease"});
    return {time, ReadRotation(key, path)};
}
PositionKey ReadPositionKey(const Json& key, const std::string& path, float time) {
    ExpectObject(key, path, {"time", "seconds", "pos", "ease"});
    const auto p = FiniteFloats<3>(Required(key, path, "pos"), Child(path, "pos"));
    return {time, p[0], p[1], p[2]};
}
FovKey ReadFovKey(const Json& key, const std::string& path, float time) {
    ExpectObject(key, path, {"time", "seconds", "fov", "ease"});
    return {time, FiniteFloat(Required(key, path, "fov"), Child(path, "fov"))};
}

// A key list; times start at 0 or later and may stay equal (a cut) but never
// fall.
template <class Key>
using KeyReader = Key (*)(const Json& key, const std::string& path, float time);

// Checks the time before the rest of the key, so a key with several mistakes is reported for its
// time first.
template <class Key>
std::vector<Key> ReadKeys(const Json& list, const std::string& path, KeyReader<Key> readKey) {
    ExpectArray(list, path);
    std::vector<Key> keys;
    for (size_t k = 0; k < list.size(); ++k) {
        const std::string keyPath = Child(path, k);
        // Find sees no fields in a value that is not an object, so without this check ReadTime
        // would complain about a missing time instead.
        if (!list[k].is_object()) Refuse(keyPath, "expected an object");
        const KeyTime time = ReadTime(list[k], keyPath);
        if (time.time < 0) {
            Refuse(time.path, "time " + FormatFloat(time.time) + " is below 0 (times count from the start of the track)");
        }
        // Compared after conversion to 1/30 s, so keys with "time" and keys with "seconds" can be
        // mixed in one list.
        if (!keys.empty() && time.time < keys.back().time) {
            Refuse(time.path, "time " + FormatFloat(time.time) + " is below the previous key's " +
                                  FormatFloat(keys.back().time));
        }
        keys.push_back(readKey(list[k], keyPath, time.time));
    }
    return keys;
}

// ---------------------------------------------------------------------------
// Tracks and the file
// ---------------------------------------------------------------------------

std::string ReadName(const Json& value, const std::string& path) {
    if (!value.is_string()) Refuse(path, "expected a string");
    const auto& text = value.get_ref<const std::string&>();
    std::string name;
    // DecodeUtf8 sets length on each round before the loop's step uses it.
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        const char32_t code = DecodeUtf8(text, i, length);
        if (code == 0 || code > 0xFF) {
            Refuse(path, CodePointName(code) + " cannot be stored: names hold characters U+0001 to U+00FF");
        }
        // Code points up to 0xFF are the Latin-1 bytes themselves, so this undoes Latin1ToUtf8.
        // The name then holds one byte per character, and the length check below counts
        // characters, not UTF-8 bytes.
        name.push_back(static_cast<char>(code));
    }
    if (name.size() > static_cast<size_t>(kTrackNameMax)) {
        Refuse(path, "name of " + std::to_string(name.size()) + " characters is longer than 30");
    }
    return name;
}

uint32_t ReadReserved(const Json& value, const std::string& path) {
    // An integer too large for int64_t is held unsigned and turns negative in get, so the test
    // against 0 refuses it: 18446744073709551615 reads as -1.
    if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > INT64_C(0xFFFFFFFF)) {
        Refuse(path, "expected an integer from 0 to 4294967295");
    }
    return static_cast<uint32_t>(value.get<int64_t>());
}

// "smooth": {"rate": keys per second}.
double ReadSmoothRate(const Json& value, const std::string& path) {
    ExpectObject(value, path, {"rate"});
    const std::string ratePath = Child(path, "rate");
    const float rate = FiniteFloat(Required(value, path, "rate"), ratePath);
    if (!(rate > 0 && rate <= kMostSmoothRate)) {
        Refuse(ratePath, "rate " + FormatFloat(rate) + " is not above 0 and at most " + FormatFloat(kMostSmoothRate) +
                             " keys per second");
    }
    return rate;
}

// ---------------------------------------------------------------------------
// Shaping: "ease", "timing", "lookAt" (shaping.h)
// ---------------------------------------------------------------------------

// Seconds of easing: 0 or more.
double ReadEaseSeconds(const Json& value, const std::string& path) {
    const float seconds = FiniteFloat(value, path);
    if (seconds < 0) Refuse(path, FormatFloat(seconds) + " s of easing is below 0");
    return seconds;
}

// Collects the shaping fields and leaves the defaults of Shaping where a field is absent. It runs
// before ReadKeys has checked the key lists, so it has to cope with lists and keys of the wrong
// type.
Shaping ReadShaping(const Json& track, const std::string& path) {
    Shaping shaping;
    shaping.trackPath = path;
    if (const Json* ease = Find(track, "ease")) {
        shaping.easePath = Child(path, "ease");
        ExpectObject(*ease, shaping.easePath, {"in", "out"});
        if (const Json* in = Find(*ease, "in")) shaping.easeIn = ReadEaseSeconds(*in, Child(shaping.easePath, "in"));
        if (const Json* out = Find(*ease, "out")) shaping.easeOut = ReadEaseSeconds(*out, Child(shaping.easePath, "out"));
    }
    // Per key: "ease": seconds, a rest point at the key's time.
    for (const char* list : {"rotation", "position", "fov"}) {
        const Json* keys = Find(track, list);
        if (keys == nullptr || !keys->is_array()) continue;  // refused where the keys are read
        for (size_t k = 0; k < keys->size(); ++k) {
            const Json& key = (*keys)[k];
            const Json* ease = key.is_object() ? Find(key, "ease") : nullptr;
            if (ease == nullptr) continue;
            const std::string keyPath = Child(Child(path, list), k);
            const double seconds = ReadEaseSeconds(*ease, Child(keyPath, "ease"));
            // An easing of 0 is checked but makes no entry. The time is read here as well as in
            // ReadKeys, so a bad time on an eased key is refused at this point already.
            if (seconds > 0) shaping.keyEases.push_back({ReadTime(key, keyPath).time, seconds, Child(keyPath, "ease")});
        }
    }
    if (const Json* timing = Find(track, "timing")) {
        shaping.timingPath = Child(path, "timing");
        if (!timing->is_string() || timing->get_ref<const std::string&>() != "even") {
            Refuse(shaping.timingPath, "expected \"even\" (the only timing there is besides the keys' own)");
        }
        shaping.evenTiming = true;
    }
    if (const Json* start = Find(track, "startPose")) {
        if (!start->is_string() || start->get_ref<const std::string&>() != "first key") {
            Refuse(Child(path, "startPose"), "expected \"first key\" (the start pose besides the free camera's own)");
        }
        shaping.startAtFirstKey = true;
    }
    // "lookAt": [right, forward, up], or a list of
    // {"at": [right, forward, up], "from": seconds, "to": seconds}.
    if (const Json* lookAt = Find(track, "lookAt")) {
        const std::string lookPath = Child(path, "lookAt");
        const auto point = [](const Json& value, const std::string& at) {
            const auto p = FiniteFloats<3>(value, at);
            return Vector3{p[0], p[1], p[2]};
        };
        // The first element decides the form. Whatever is not a list beginning with an object, an
        // empty array included, is read as a single point and refused unless it is three numbers.
        // In a list, ExpectObject refuses later entries that are no objects.
        if (lookAt->is_array() && !lookAt->empty() && (*lookAt)[0].is_object()) {
            for (size_t i = 0; i < lookAt->size(); ++i) {
                const Json& entry = (*lookAt)[i];
                const std::string entryPath = Child(lookPath, i);
                ExpectObject(entry, entryPath, {"at", "from", "to"});
                // from and to start out empty and stay so where the entry does not give them;
                // given ones are converted from seconds to 1/30 s, the unit of the key times.
                LookAt look{point(Required(entry, entryPath, "at"), Child(entryPath, "at")), {}, {}, entryPath};
                for (const char* end : {"from", "to"}) {
                    const Json* seconds = Find(entry, end);
                    if (seconds == nullptr) continue;
                    const float time = static_cast<float>(FiniteFloat(*seconds, Child(entryPath, end)) * kTimeUnitsPerSecond);
                    (end[0] == 'f' ? look.from : look.to) = time;
                }
                shaping.lookAts.push_back(look);
            }
        } else {
            shaping.lookAts.push_back({point(*lookAt, lookPath), {}, {}, lookPath});
        }
    }
    return shaping;
}

// Reads one track and gives back its resolved form. Problems that make the track unusable are
// thrown; one that ends at once only adds to warnings.
Track ReadTrack(const Json& value, const std::string& path, std::vector<std::string>& warnings) {
    ExpectObject(value, path, {"name", "reserved", "rotation", "position", "fov", "smooth", "ease", "timing", "lookAt",
                               "startPose"});
    Track track;
    track.name = ReadName(Required(value, path, "name"), Child(path, "name"));
    if (const Json* reserved = Find(value, "reserved")) track.reserved = ReadReserved(*reserved, Child(path, "reserved"));
    // Read before the keys, because whether "rotation" may be missing or empty depends on there
    // being a look-at point.
    const Shaping shaping = ReadShaping(value, path);
    // With a look-at point the rotation keys can all come from it.
    if (const Json* rotation = !shaping.lookAts.empty() ? Find(value, "rotation") : &Required(value, path, "rotation")) {
        track.rotation = ReadKeys(*rotation, Child(path, "rotation"), ReadRotationKey);
        if (track.rotation.empty() && shaping.lookAts.empty()) {
            Refuse(Child(path, "rotation"), "a track needs a rotation key to be played");
        }
    }
    if (const Json* position = Find(value, "position")) {
        track.position = ReadKeys(*position, Child(path, "position"), ReadPositionKey);
    }
    if (const Json* fov = Find(value, "fov")) track.fov = ReadKeys(*fov, Child(path, "fov"), ReadFovKey);
    // Stays empty without "smooth", and Resolve is told so.
    std::optional<double> rate;
    if (const Json* smooth = Find(value, "smooth")) rate = ReadSmoothRate(*smooth, Child(path, "smooth"));
    track = Resolve(track, shaping, rate);
    // Taken from the resolved track, whose rotation keys can differ from those in the text. back()
    // needs at least one of them, also where the rotation comes from look-at points alone.
    const std::string endsAtOnce = EndsAtOnceWarning(track.rotation.back().time);
    if (!endsAtOnce.empty()) {
        warnings.push_back(Child(Child(Child(path, "rotation"), track.rotation.size() - 1), "time") + ": track " +
                           endsAtOnce);
    }
    return track;
}

std::string ReadTrailing(const Json& value, const std::string& path) {
    if (!value.is_string()) Refuse(path, "expected a string of hex digits");
    const auto& hex = value.get_ref<const std::string&>();
    // An even count lets the loop read hex[i + 1] without running past the end.
    if (hex.size() % 2 != 0) Refuse(path, "odd number of hex digits");
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) Refuse(path, "expected a string of hex digits");
        // "a7" gives 10 * 16 + 7 = 167.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

File ReadFile(const Json& root, std::vector<std::string>& warnings) {
    // The empty path stands for the root, which Refuse prints as "top level".
    ExpectObject(root, "", {"tracks", "trailing"});
    const Json& tracks = Required(root, "", "tracks");
    ExpectArray(tracks, "/tracks");
    File file;
    for (size_t i = 0; i < tracks.size(); ++i) file.tracks.push_back(ReadTrack(tracks[i], Child("/tracks", i), warnings));
    if (const Json* trailing = Find(root, "trailing")) file.trailing = ReadTrailing(*trailing, "/trailing");
    return file;
}

// What the parsed values no longer show, found on a walk through the text: a
// key given twice in one object (the parse keeps one of them silently) and
// where a number beyond the float range stands (the parse stops without
// saying). Other errors are left to the parse, which names line and column.
class TextCheck final : public Json::json_sax_t {
public:
    std::string path;  // of the culprit, when `why` is set
    std::string why;

    // Returning true lets the walk go on and false ends it. The scalar events carry nothing to
    // check, but each has to go through Value so that array positions stay right.
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        // One frame for each open object or array, outermost first; the end events take it off
        // again.
        frames_.emplace_back();
        return true;
    }
    bool key(string_t& name) override {
        Frame& frame = frames_.back();
        // Stored before the duplicate test, so that the path Found builds ends in the repeated
        // key.
        frame.key = name;
        if (!frame.keys.insert(name).second) return Found("duplicate key: each key may appear once in an object");
        return true;
    }
    bool end_object() override {
        // The closed object is itself a value of what encloses it, so its own frame must be gone
        // before Value counts it there.
        frames_.pop_back();
        return Value();
    }
    bool start_array(std::size_t) override {
        frames_.emplace_back().isArray = true;
        return true;
    }
    bool end_array() override {
        frames_.pop_back();
        return Value();
    }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override {
        constexpr int kNumberOverflow = 406;
        // For other errors why stays empty, which tells FromJsonText to go on to the parse and let
        // that report them.
        if (error.id == kNumberOverflow) Found(token + " is beyond the float range");
        return false;
    }

private:
    struct Frame {
        bool isArray = false;
        size_t index = 0;             // of the element being read, in an array
        std::string key;              // being read, in an object
        std::set<std::string> keys;   // seen so far, in an object
    };

    // A value ended: in an array the next one is the next element.
    bool Value() {
        // In [5, {"a": 6}] the index is 1 after the 5, stays there while the object is read and
        // becomes 2 when it closes. Objects need no count, as key() names their values.
        if (!frames_.empty() && frames_.back().isArray) ++frames_.back().index;
        return true;
    }
    bool Found(std::string reason) {
        path.clear();
        // Goes from the outermost frame inwards: key "tracks", index 2, key "name" give
        // "/tracks/2/name".
        for (const Frame& frame : frames_) path = frame.isArray ? Child(path, frame.index) : Child(path, frame.key);
        why = std::move(reason);
        return false;
    }

    std::vector<Frame> frames_;
};

// The library's message without its "[json.exception.parse_error.101] " tag.
std::string Untagged(const char* message) {
    const std::string text = message;
    // The tag ends at the first "] "; a message without one is returned whole.
    const size_t end = text.find("] ");
    return end == std::string::npos ? text : text.substr(end + 2);
}

}  // namespace

// Writes one track after another in file order. An empty track list closes on the same line, and
// "trailing" appears only when there are such bytes.
std::string ToJsonText(const File& file) {
    std::string text = "{\n  \"tracks\": [";
    for (size_t i = 0; i < file.tracks.size(); ++i) text += (i ? ",\n" : "\n") + TrackText(file.tracks[i]);
    text += file.tracks.empty() ? "]" : "\n  ]";
    if (!file.trailing.empty()) text += ",\n  \"trailing\": \"" + ToHex(file.trailing) + "\"";
    return text + "\n}\n";
}

File FromJsonText(std::string_view bytes, std::vector<std::string>* warnings) {
    const std::string text = JsonTextAsUtf8(bytes);
    TextCheck check;
    // The result is not needed: either check.why is set, or the parse below meets the same error
    // and reports it. Both calls must treat comments alike, or they would disagree on which texts
    // are valid.
    Json::sax_parse(text.begin(), text.end(), &check, nlohmann::json::input_format_t::json, /*strict=*/true,
                    /*ignore_comments=*/true);
    // Has to come before the parse, which would keep one of two duplicate keys without an error.
    if (!check.why.empty()) Refuse(check.path, check.why);
    Json root;
    try {
        root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        const std::string message = Untagged(e.what());
        // Recognised by the library's own wording; should that wording change, the plain message
        // below would be shown instead. e.byte tells NotUtf8 how far the parser had read.
        if (message.find("ill-formed UTF-8") != std::string::npos) NotUtf8(text, e.byte);
        throw BuildError(message);
    } catch (const Json::exception& e) {
        throw BuildError(Untagged(e.what()));
    }
    std::vector<std::string> found;
    File file = ReadFile(root, found);
    // Reached only when the whole file was read. The caller's list is replaced, not added to, and
    // a null pointer drops the warnings.
    if (warnings != nullptr) *warnings = std::move(found);
    return file;
}

}  // namespace pxr
