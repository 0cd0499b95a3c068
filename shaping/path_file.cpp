/*
 * Turns a camera path into a line-based text file and back, and derives such a file's name from an
 * animation's. Reading goes line by line: the first line must carry the magic word and a version,
 * and later lines are split by keyword into options, the name or nodes, which go straight into the
 * result the caller gets. A line that cannot be used costs a note with its line number, not the
 * whole file; reading fails for an empty or UTF-16 file, a bad first line, no usable node or an
 * exception. The writer puts the node numbers in the order the reader takes them, so the two must
 * change together.
 */
#include "path_file.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>

namespace pxr {

namespace {

// Three of position, four of rotation, then field of view, seconds and hold. The reader's
// initialiser and the writer's list both follow this count and order.
constexpr size_t kNodeNumbers = 10;
constexpr float kDefaultFov = 70;     // the host's own
constexpr float kDefaultSeconds = 1;  // for a node whose seconds cannot be used
constexpr size_t kShownWordBytes = 24;

// Line ends are not blanks here: the reader's line loop has already taken off '\n' and one '\r'
// before it.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The text before a '#'.
std::string_view Uncommented(std::string_view text) { return text.substr(0, text.find('#')); }

// The words are views into the caller's text, so they are good only while that text lives. Runs of
// blanks make no empty words: " 1  2 " gives "1" and "2".
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A finite float, the whole word (an optional '+' allowed), in any locale.
std::optional<float> Number(std::string_view word) {
    // from_chars takes a minus sign but no plus, so the plus is taken off first. A lone "+"
    // becomes an empty word, which from_chars refuses.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end must be the word's end, or "1.5x" would pass as 1.5. from_chars also reads "inf" and
    // "nan", which isfinite turns away, so the range checks on nodes and options need not think of
    // NaN.
    if (error != std::errc{} || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Keeps a note short when the file holds a very long word: beyond 24 bytes the start is quoted and
// dots follow.
std::string Shown(std::string_view word) {
    if (word.size() <= kShownWordBytes) return Quoted(word);
    return Quoted(word.substr(0, kShownWordBytes)) + "...";
}

std::string Seconds(float seconds) { return FormatFloat(seconds) + " s"; }

// -1 marks a character that is no hex digit; ReadName tests for it before it combines two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The notes, at most kMostPathNotes of them and then a count of the rest.
class Notes {
public:
    // Writes straight into the caller's list, which must outlive this object. The limit counts
    // what is in that list already.
    explicit Notes(std::vector<std::string>& out) : out_(out) {}

    void Add(size_t line, const std::string& text) {
        if (out_.size() < kMostPathNotes) {
            out_.push_back("line " + std::to_string(line) + ": " + text);
        } else {
            ++more_;
        }
    }
    // To be called once, after the last Add. The count is pushed past the limit, so a full list
    // ends up one entry longer than kMostPathNotes.
    void Finish() {
        if (more_ > 0) out_.push_back("and " + std::to_string(more_) + " more notes");
    }

private:
    std::vector<std::string>& out_;
    size_t more_ = 0;
};

// The quoted name after "name": its bytes, or a reason.
std::optional<std::string> ReadName(std::string_view text, std::string& why) {
    // The text still has any comment on it, since a '#' inside the quotes belongs to the name;
    // comments are cut off only after the closing quote.
    text = Trimmed(text);
    if (text.empty() || text.front() != '"') {
        why = "the name must be in double quotes";
        return std::nullopt;
    }
    std::string name;
    size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] != '\\') {
            name.push_back(text[i]);
            continue;
        }
        // A backslash as the last character gets a zero here, which matches no escape and so ends
        // in the reason below.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '"' || next == '\\') {
            name.push_back(next);
            ++i;
        } else if (next == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
            // "\x41" gives 4 * 16 + 1 = 65, the letter A. The index moves on by three here and the
            // loop's own step passes the last digit.
            name.push_back(static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3])));
            i += 3;
        } else {
            why = "the name has a backslash that is not \\\", \\\\ or \\x and two hex digits";
            return std::nullopt;
        }
    }
    // The loop stops either at the closing quote or at the end of the text; the end means that no
    // closing quote came.
    if (i >= text.size()) {
        why = "the name's closing quote is missing";
        return std::nullopt;
    }
    if (!Trimmed(Uncommented(text.substr(i + 1))).empty()) {
        why = "something follows the name's closing quote";
        return std::nullopt;
    }
    // Checked on the decoded bytes, so it catches both a raw zero and one written as \x00.
    if (name.find('\0') != std::string::npos) {
        why = "the name holds a zero byte";
        return std::nullopt;
    }
    return name;
}

std::optional<bool> OnOff(std::string_view word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

// Reads one file into the PathFileRead it was given, which must outlive it. Run is the way in and
// is meant for one call: the notes, the lines seen and the count of skipped nodes carry over from
// line to line and are not reset.
class Reader {
public:
    explicit Reader(PathFileRead& read) : read_(read), notes_(read.notes) {}

    void Run(std::string_view bytes) {
        // The UTF-8 byte order mark goes before the other checks, so a file of nothing else counts
        // as empty and the magic word is found at the start of its line.
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        if (bytes.empty()) {
            read_.error = "the file is empty";
            return;
        }
        if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
            read_.error = "UTF-16 text, which a path file is not: save it as UTF-8";
            return;
        }
        size_t number = 0;
        for (size_t start = 0; start < bytes.size();) {
            size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos) end = bytes.size();
            std::string_view line = bytes.substr(start, end - start);
            // Steps over the '\n'. Without one at the end of the file, start lands past the size
            // and the loop ends; with one, no empty last line is counted.
            start = end + 1;
            // Counted before anything can skip the line, so that the numbers in the notes agree
            // with a text editor's.
            ++number;
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (number == 1) {
                if (!Magic(line)) return;
                continue;
            }
            // Comes after the first line has been dealt with, so the limit does not apply to that
            // one.
            if (line.size() > kLongestPathLine) {
                notes_.Add(number, "longer than " + std::to_string(kLongestPathLine) + " bytes, skipped");
                continue;
            }
            Line(number, line);
        }
        // One note for all of them, added before Finish so that it is counted too if the list is
        // full.
        if (skippedNodes_ > 0) {
            notes_.Add(firstSkippedNode_, std::to_string(skippedNodes_) + (skippedNodes_ == 1 ? " node" : " nodes") +
                                              " from here on beyond the " + std::to_string(kMostPathNodes) +
                                              " a path holds, skipped");
        }
        notes_.Finish();
        if (read_.path.nodes.empty()) {
            read_.error = "the file holds no node that can be read";
            // The first note is the likeliest reason, such as a wrong count of numbers on the
            // first node line, so the error carries it along.
            if (!read_.notes.empty()) read_.error += " (" + read_.notes.front() + ")";
            return;
        }
        read_.ok = true;
    }

private:
    bool Magic(std::string_view line) {
        const std::vector<std::string_view> words = Words(Uncommented(line));
        if (words.empty() || words[0] != kPathFileMagic) {
            read_.error = "not a camera path file: its first line is not \"" + std::string(kPathFileMagic) + " " +
                          std::to_string(kPathFileVersion) + "\"";
            return false;
        }
        int version = 0;
        // The count of words is tested first, because words[1] exists only then. The number must
        // fill its word: "1a" stops at the 'a' and is refused. A number too big for an int leaves
        // version at 0, which the next test refuses.
        const bool number = words.size() == 2 &&
                            std::from_chars(words[1].data(), words[1].data() + words[1].size(), version).ptr ==
                                words[1].data() + words[1].size();
        if (!number || version < 1) {
            read_.error = "line 1: the version of the file is not a whole number from 1 on";
            return false;
        }
        // Not a failure: reading goes on, and keywords unknown here are noted and skipped one by
        // one in Line.
        if (version > kPathFileVersion) {
            notes_.Add(1, "the file is of version " + std::to_string(version) + ", newer than this reader's " +
                              std::to_string(kPathFileVersion) + ": lines it does not know are skipped");
        }
        return true;
    }

    // Handles one line after the first. An option is stored only once its whole line has proved
    // good, so a bad line leaves the default or an earlier good value in place.
    void Line(size_t number, std::string_view line) {
        const std::string_view text = Trimmed(line);
        if (text.empty() || text.front() == '#') return;
        const std::string_view keyword = text.substr(0, std::min(text.find_first_of(" \t"), text.size()));
        const std::string_view rest = text.substr(keyword.size());
        // Taken before the comment is cut off, because a name in quotes may hold a '#'.
        if (keyword == "name") return Name(number, rest);
        const std::vector<std::string_view> words = Words(Uncommented(rest));
        if (keyword == "node") return Node(number, words);
        PathOptions& o = read_.path.options;
        // Called only for lines that are accepted, so a skipped line does not count as the first
        // of two.
        const auto once = [&](std::optional<size_t>& seen) { Once(seen, number, keyword); };
        if (keyword == "timing") {
            if (words.size() == 1 && (words[0] == "segments" || words[0] == "even")) {
                once(timing_);
                o.timing = words[0] == "even" ? PathTiming::kEvenSpeed : PathTiming::kBySegment;
            } else {
                notes_.Add(number, "timing is \"segments\" or \"even\": line skipped");
            }
        } else if (keyword == "total") {
            const std::optional<float> total = words.size() == 1 ? Number(words[0]) : std::nullopt;
            if (total && *total > 0 && *total <= kLongestPath) {
                once(total_);
                o.totalSeconds = *total;
            } else {
                notes_.Add(number, "the total is a number of seconds above 0 and at most " +
                                       Seconds(float(kLongestPath)) + ": line skipped");
            }
        } else if (keyword == "ease") {
            const std::optional<float> in = words.size() == 2 ? Number(words[0]) : std::nullopt;
            const std::optional<float> out = words.size() == 2 ? Number(words[1]) : std::nullopt;
            const auto fits = [](std::optional<float> s) { return s && *s >= 0 && *s <= kLongestPath; };
            // Both numbers must fit before either is stored, so a half-good line cannot change one
            // ease alone. Unlike the total, 0 is allowed and means no ease.
            if (fits(in) && fits(out)) {
                once(ease_);
                o.easeIn = *in;
                o.easeOut = *out;
            } else {
                notes_.Add(number, "ease is two numbers of seconds, in and out, from 0 to " +
                                       Seconds(float(kLongestPath)) + ": line skipped");
            }
        } else if (keyword == "smooth" || keyword == "short-turns") {
            const std::optional<bool> on = words.size() == 1 ? OnOff(words[0]) : std::nullopt;
            if (on) {
                once(keyword == "smooth" ? smooth_ : turns_);
                (keyword == "smooth" ? o.smooth : o.shortTurns) = *on;
            } else {
                notes_.Add(number, std::string(keyword) + " is \"on\" or \"off\": line skipped");
            }
        } else {
            notes_.Add(number, Shown(keyword) + " is not a line of a path file: skipped");
        }
    }

    void Name(size_t number, std::string_view rest) {
        std::string why;
        std::optional<std::string> name = ReadName(rest, why);
        if (!name) {
            notes_.Add(number, why + ": line skipped");
            return;
        }
        Once(name_, number, "name");
        // Measured in bytes after the escapes are decoded: "\x41" counts as one, not four.
        if (name->size() > static_cast<size_t>(kTrackNameMax)) {
            notes_.Add(number, "the name is " + std::to_string(name->size()) + " bytes long: cut to " +
                                   std::to_string(kTrackNameMax));
            name->resize(static_cast<size_t>(kTrackNameMax));
        }
        read_.path.name = std::move(*name);
    }

    // An option given twice: the later line counts.
    void Once(std::optional<size_t>& seen, size_t number, std::string_view keyword) {
        if (seen) {
            notes_.Add(number, "a second " + std::string(keyword) + " line (the first is line " + std::to_string(*seen) +
                                   "): this one counts");
        }
        seen = number;
    }

    void Node(size_t number, const std::vector<std::string_view>& words) {
        std::vector<PathNode>& nodes = read_.path.nodes;
        if (nodes.size() >= kMostPathNodes) {
            // Tested before the words are looked at, so node lines beyond the limit are counted
            // whether or not they could be read. The first one's line number is kept for the note
            // in Run.
            if (skippedNodes_++ == 0) firstSkippedNode_ = number;
            return;
        }
        if (words.size() != kNodeNumbers) {
            notes_.Add(number, "a node is " + std::to_string(kNodeNumbers) +
                                   " numbers (position, rotation, field of view, seconds, hold), this line has " +
                                   std::to_string(words.size()) + " words: node skipped");
            return;
        }
        float v[kNodeNumbers];
        for (size_t i = 0; i < kNodeNumbers; ++i) {
            const std::optional<float> value = Number(words[i]);
            if (!value) {
                notes_.Add(number, Shown(words[i]) + " is not a finite number: node skipped");
                return;
            }
            v[i] = *value;
        }
        PathNode node{{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6]}, v[7], v[8], v[9]};
        const HostQuat& q = node.rotation;
        // Summed in double, since the square of a large float would overflow a float.
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        // Refused, not scaled to length 1: PathNode promises a unit quaternion and the numbers in
        // the file are taken as they stand.
        if (std::fabs(1 - length) > kUnitLengthTolerance) {
            notes_.Add(number, "the rotation's quaternion has length " + FormatFloat(float(length)) +
                                   ", not 1: node skipped");
            return;
        }
        // The node's place among those kept so far, not among the node lines: after one skipped
        // line, the second node line is still "node 1".
        const std::string which = "node " + std::to_string(nodes.size() + 1);
        if (!(node.fov > 0 && node.fov < 180)) {
            notes_.Add(number, which + "'s field of view " + FormatFloat(node.fov) + " is not between 0 and 180: " +
                                   FormatFloat(kDefaultFov) + " taken");
            node.fov = kDefaultFov;
        }
        // 0 passes here. Whether neighbouring nodes end up too close in time, or the whole path
        // too long, is for ResolvePath to judge.
        if (!(node.seconds >= 0 && node.seconds <= kLongestPath)) {
            notes_.Add(number, which + "'s seconds to the next node, " + FormatFloat(node.seconds) +
                                   ", are not from 0 to an hour: " + Seconds(kDefaultSeconds) + " taken");
            node.seconds = kDefaultSeconds;
        }
        if (!(node.hold >= 0 && node.hold <= kLongestPath)) {
            notes_.Add(number, which + "'s hold of " + FormatFloat(node.hold) + " s is not from 0 to an hour: none taken");
            node.hold = 0;
        }
        nodes.push_back(node);
    }

    PathFileRead& read_;
    Notes notes_;
    // The line on which each option was last accepted, empty until then; Once reads and sets them.
    std::optional<size_t> name_, timing_, total_, ease_, smooth_, turns_;
    size_t skippedNodes_ = 0, firstSkippedNode_ = 0;
};

// The reverse of ReadName. Bytes outside printable ASCII become \x and two digits, so a line break
// in a name becomes \x0a and cannot split the line.
std::string QuotedName(const std::string& name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char c : name) {
        // char may be signed; without the cast a byte such as 0xC3 would be negative, and so would
        // its index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += {'\\', c};
        } else if (byte < 0x20 || byte > 0x7E) {
            text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        } else {
            text.push_back(c);
        }
    }
    return text + "\"";
}

}  // namespace

// Replaces a ".pxr" ending, its letters in either case, and otherwise just appends: "walk.pxr",
// "walk.PXR" and "walk" all give "walk" and the path extension.
std::string PathFileName(std::string_view animationFileName) {
    std::string name(animationFileName);
    constexpr std::string_view kAnimation = ".pxr";
    if (name.size() >= kAnimation.size()) {
        bool same = true;
        for (size_t i = 0; i < kAnimation.size(); ++i) {
            const char c = name[name.size() - kAnimation.size() + i];
            same = same && (c == kAnimation[i] || c == kAnimation[i] - 'a' + 'A');
        }
        if (same) name.resize(name.size() - kAnimation.size());
    }
    return name + std::string(kPathFileExtension);
}

// Writes the options even where they are not in use, such as the total with timing by segment, so
// that a later change of timing finds the value again. Nothing is checked here; the reader applies
// its ranges when the text comes back.
std::string WritePathFile(const CameraPath& path) {
    const PathOptions& o = path.options;
    std::string text = std::string(kPathFileMagic) + " " + std::to_string(kPathFileVersion) + "\n";
    text += "# A camera path: its nodes in world coordinates, and how the way through them is shaped.\n";
    text += "# pxr build makes the track from this file.\n";
    text += "name " + QuotedName(path.name) + "\n";
    text += std::string("timing ") + (o.timing == PathTiming::kEvenSpeed ? "even" : "segments") + "\n";
    text += "total " + FormatFloat(o.totalSeconds) + "\n";
    text += "ease " + FormatFloat(o.easeIn) + " " + FormatFloat(o.easeOut) + "\n";
    text += std::string("smooth ") + (o.smooth ? "on" : "off") + "\n";
    text += std::string("short-turns ") + (o.shortTurns ? "on" : "off") + "\n";
    text += "# node: position x y z, rotation x y z w, field of view, seconds to the next node, hold\n";
    for (const PathNode& n : path.nodes) {
        text += "node";
        // The same order in which Reader::Node fills a PathNode from its ten numbers.
        for (const float v : {n.position.x, n.position.y, n.position.z, n.rotation.x, n.rotation.y, n.rotation.z,
                              n.rotation.w, n.fov, n.seconds, n.hold}) {
            text += ' ';  // in two steps: "x" + string trips a false -Wrestrict of the 32-bit compiler
            text += FormatFloat(v);
        }
        text += "\n";
    }
    return text;
}

PathFileRead ReadPathFile(std::string_view bytes) {
    PathFileRead read;
    try {
        Reader(read).Run(bytes);
    } catch (const std::exception&) {  // memory: nothing of the file is worth the game
        // Drops whatever was read before the exception, so the caller does not get half a path
        // along with the error.
        read = PathFileRead{};
        read.error = "the file could not be read: out of memory";
    }
    return read;
}

// Looks at the start only and does not check the version, so a true here does not mean that
// ReadPathFile will succeed.
bool IsPathFile(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (!bytes.starts_with(kPathFileMagic)) return false;
    // The magic must end there, as a longer word that merely begins with it is something else. The
    // size is compared first, so the byte after the magic is read only if there is one.
    return bytes.size() == kPathFileMagic.size() || IsBlank(bytes[kPathFileMagic.size()]) ||
           bytes[kPathFileMagic.size()] == '\r' || bytes[kPathFileMagic.size()] == '\n';
}

}  // namespace pxr
