/*
 * Turns the text of a script into a list of actions sorted by frame, plus the frame at which the
 * run stops. ParseScript cuts the text into lines, drops comments and hands each remaining line to
 * ParseLine, which expands it into actions in a shared ActionList that caps their number and text.
 * Helpers report bad input by throwing LineError; ParseScript catches it, adds the line number and
 * returns false, so no LineError leaves the parser. Checks against "end" wait until the whole text
 * is read, because "end" may stand before lines that name later frames.
 */
#include "script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "keys.h"

namespace sandbox {

namespace {

// A failed line: the message names what was wrong.
struct LineError {
    std::string message;
};

// Splits at whitespace, so no word is empty and a blank line gives no words. ParseScript skips
// such lines, which is why ParseLine may read words[0] unchecked.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

int WholeNumber(const std::string& text, const char* what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The second test refuses trailing characters such as "12x"; the first covers empty text and
    // values that do not fit an int.
    if (error != std::errc{} || end != text.data() + text.size())
        throw LineError{std::string(what) + " \"" + text + "\" is not a whole number"};
    return value;
}

float Decimal(const std::string& text, const char* what) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value) ||
        std::fabs(value) > 1e6)
        throw LineError{std::string(what) + " \"" + text + "\" is not a number (at most 1000000 either way)"};
    return static_cast<float>(value);
}

// Both ends are inclusive; a single frame has first equal to last.
struct Frames {
    int first;
    int last;
};

Frames ParseFrames(const std::string& text) {
    // The search starts at the second character, so a leading minus stays with its number: "-5" is
    // read as -5 and refused by the range check below, not as a range with an empty start.
    const size_t dash = text.find('-', 1);
    Frames frames{};
    if (dash == std::string::npos) {
        frames.first = frames.last = WholeNumber(text, "frame");
    } else {
        frames.first = WholeNumber(text.substr(0, dash), "frame");
        frames.last = WholeNumber(text.substr(dash + 1), "frame");
    }
    // Together with the next check this puts both ends within 1 to kMaxScriptFrame, in order,
    // which Count relies on when it subtracts.
    if (frames.first < 1 || frames.last > kMaxScriptFrame)
        throw LineError{"frames are numbered 1 to " + std::to_string(kMaxScriptFrame) + ", not \"" + text + "\""};
    if (frames.last < frames.first) throw LineError{"range \"" + text + "\" ends before it starts"};
    return frames;
}

size_t Count(const Frames& frames) { return static_cast<size_t>(frames.last - frames.first) + 1; }

// The count includes the frame and the command word, which the usage text leaves out the frame of:
// "mouse DX DY" needs 4 words.
void NeedCount(const std::vector<std::string>& words, size_t count, const char* usage) {
    if (words.size() != count) throw LineError{std::string("expected \"") + usage + "\""};
}

int ButtonNumber(const std::string& name) {
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "middle") return 2;
    throw LineError{"unknown button \"" + name + "\" (left, right or middle)"};
}

// The actions read so far. A range makes one action a frame, so a short line
// could ask for millions: the whole script stays within kMaxScriptActions and
// kMaxScriptTextBytes, or is refused.
struct ActionList {
    std::vector<Action> actions;
    size_t textBytes = 0;

    // Refuses a line before it expands: `count` more actions of `text` bytes each.
    void Expect(size_t count, size_t text) const {
        // Neither subtraction can wrap below zero, since Add lets nothing in beyond the limits.
        // Dividing instead of multiplying count by text avoids overflow: with 10 bytes left and 3
        // bytes an action, 10 / 3 allows 3 actions and refuses 4.
        const size_t roomLeft = kMaxScriptActions - actions.size();
        const size_t textLeft = kMaxScriptTextBytes - textBytes;
        if (count > roomLeft || (text != 0 && count > textLeft / text)) TooMuch();
    }
    void Add(const Action& a) {
        Expect(1, a.text.size());
        textBytes += a.text.size();
        actions.push_back(a);
    }
    [[noreturn]] static void TooMuch() {
        throw LineError{"the script asks for more than " + std::to_string(kMaxScriptActions) + " actions or " +
                        std::to_string(kMaxScriptTextBytes >> 20) + " MiB of text (a range makes one action a frame)"};
    }
};

// "shot.png" over frames 5-7 becomes shot-5.png, shot-6.png, shot-7.png.
std::string ScreenshotName(const std::string& file, const Frames& frames, int frame) {
    std::string base = file;
    // The extension is matched in lower case only and needs a name before it. It is cut off so
    // that the frame number goes in front of it; a name without it, such as "shot", gains it.
    const bool png = base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0;
    if (png) base.resize(base.size() - 4);
    if (frames.first != frames.last) base += "-" + std::to_string(frame);
    return base + ".png";
}

// Down before the first frame and, for "hold", up before the one after the last.
void AddPresses(ActionList& out, const std::string& how, const Frames& frames, const Action& like,
                ActionKind down, ActionKind up) {
    // A hold makes two actions however long the range: over frames 5-7 the press comes at 5 and
    // the release at 8.
    if (how == "hold") {
        Action press = like, release = like;
        press.kind = down;
        press.frame = frames.first;
        release.kind = up;
        release.frame = frames.last + 1;
        // Marks the release as one frame past the named range, so that ParseScript counts it as
        // part of the hold's last frame.
        release.endsHold = true;
        out.Add(press);
        out.Add(release);
        return;
    }
    if (how != "down" && how != "up") throw LineError{"expected down, up or hold, not \"" + how + "\""};
    // Checks the whole range before the loop adds anything; the size is 0 because presses carry no
    // text.
    out.Expect(Count(frames), 0);
    for (int f = frames.first; f <= frames.last; ++f) {
        Action a = like;
        a.kind = how == "down" ? down : up;
        a.frame = f;
        out.Add(a);
    }
}

// The actions of one line that is not empty.
void ParseLine(const std::vector<std::string>& words, const std::string& rest, int line, Script& script,
               ActionList& out) {
    const Frames frames = ParseFrames(words[0]);
    if (words.size() < 2) throw LineError{"a command must follow the frame"};
    const std::string& command = words[1];
    Action like;
    like.line = line;
    // Repeats one action on every frame of the range. It works on a copy, so `like` keeps its own
    // frame.
    auto each = [&](Action a) {
        out.Expect(Count(frames), a.text.size());
        for (int f = frames.first; f <= frames.last; ++f) {
            a.frame = f;
            out.Add(a);
        }
    };
    if (command == "key") {
        if (words.size() < 4) throw LineError{"expected \"key down|up|hold KEY...\""};
        for (size_t i = 3; i < words.size(); ++i) {
            // "Num 5" is one key written as two words.
            like.code = VirtualKeyFromName(words[i]);
            // The two words are joined only when the first is no key by itself, so "A B" stays two
            // keys. On success the index moves past the second word; on failure it stays, and the
            // error names the first word.
            if (like.code == 0 && i + 1 < words.size() && VirtualKeyFromName(words[i] + words[i + 1]) != 0) {
                like.code = VirtualKeyFromName(words[i] + words[i + 1]);
                ++i;
            }
            if (like.code == 0) throw LineError{"unknown key \"" + words[i] + "\" (a key name or a code 1 to 255)"};
            AddPresses(out, words[2], frames, like, ActionKind::KeyDown, ActionKind::KeyUp);
        }
    } else if (command == "mouse") {
        NeedCount(words, 4, "mouse DX DY");
        like.kind = ActionKind::MouseMove;
        like.dx = Decimal(words[2], "mouse movement");
        like.dy = Decimal(words[3], "mouse movement");
        each(like);
    } else if (command == "button") {
        NeedCount(words, 4, "button down|up|hold left|right|middle");
        like.code = ButtonNumber(words[3]);
        AddPresses(out, words[2], frames, like, ActionKind::ButtonDown, ActionKind::ButtonUp);
    } else if (command == "wheel") {
        NeedCount(words, 3, "wheel up|down");
        if (words[2] != "up" && words[2] != "down") throw LineError{"expected \"wheel up\" or \"wheel down\""};
        like.kind = ActionKind::Wheel;
        like.code = words[2] == "up" ? 1 : 0;
        each(like);
    } else if (command == "reset") {
        NeedCount(words, 2, "reset");
        like.kind = ActionKind::Reset;
        each(like);
    } else if (command == "screen") {
        NeedCount(words, 4, "screen WIDTH HEIGHT");
        like.kind = ActionKind::Screen;
        // The width travels in `code`, and only the height has a field of its own; ScriptPlayer
        // passes them on in that order.
        like.code = WholeNumber(words[2], "width");
        like.height = WholeNumber(words[3], "height");
        if (like.code < 16 || like.height < 16 || like.code > kMaxScreenSide || like.height > kMaxScreenSide)
            throw LineError{"screen sides are 16 to " + std::to_string(kMaxScreenSide) + " pixels"};
        each(like);
    } else if (command == "screenshot") {
        NeedCount(words, 3, "screenshot FILE.png");
        like.kind = ActionKind::Screenshot;
        // An early check with the name as typed. The finished names can be longer through the
        // frame number and extension, so Add checks each again at its real length.
        out.Expect(Count(frames), words[2].size());
        for (int f = frames.first; f <= frames.last; ++f) {
            like.text = ScreenshotName(words[2], frames, f);
            like.frame = f;
            out.Add(like);
        }
    } else if (command == "print") {
        like.kind = ActionKind::Print;
        // Taken from the raw line instead of the words, so runs of spaces inside the label
        // survive. An empty label is accepted.
        like.text = rest;
        each(like);
    } else if (command == "end") {
        NeedCount(words, 2, "end");
        if (frames.first != frames.last) throw LineError{"\"end\" takes one frame, not a range"};
        // Adds no action: the frame goes straight into the script, where ParseScript sees the
        // change and notes the line.
        script.lastFrame = frames.first;
        return;
    } else {
        throw LineError{"unknown command \"" + command +
                        "\" (key, mouse, button, wheel, reset, screen, screenshot, print, end)"};
    }
}

// The text after the first two words, for "print".
std::string RestAfterTwoWords(std::string_view line) {
    size_t i = 0;
    for (int word = 0; word < 2; ++word) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t end = line.size();
    while (end > i && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
    return std::string(line.substr(i, end - i));
}

}  // namespace

bool ParseScript(std::string_view text, Script& script, ScriptError& error) {
    script = {};
    ActionList read;
    int endLine = 0;
    int lineNumber = 0;
    size_t start = 0;
    // `start` may equal the text's size, which gives one last empty line after a final newline;
    // size + 1 ends the loop.
    while (start <= text.size()) {
        const size_t newline = text.find('\n', start);
        std::string_view line = text.substr(start, newline == std::string_view::npos ? text.npos : newline - start);
        start = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        ++lineNumber;
        // A '#' starts a comment anywhere in the line, so neither a print label nor a file name
        // can contain one.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        try {
            const int endBefore = script.lastFrame;
            ParseLine(words, RestAfterTwoWords(line), lineNumber, script, read);
            if (script.lastFrame != endBefore) {
                if (endBefore != 0) throw LineError{"a second \"end\""};
                endLine = lineNumber;
            }
        } catch (const LineError& e) {
            error = {lineNumber, e.message};
            return false;
        }
    }
    std::vector<Action>& actions = read.actions;
    // Stable: within a frame, actions keep the order of their lines.
    std::stable_sort(actions.begin(), actions.end(), [](const Action& a, const Action& b) { return a.frame < b.frame; });
    int lastNamed = 0;
    for (const Action& a : actions) {
        // A hold over 5-7 counts as ending at 7 although its release is at 8, so "end" at 7
        // accepts it. The run then stops before the release is played.
        const int frame = a.endsHold ? a.frame - 1 : a.frame;
        if (endLine != 0 && frame > script.lastFrame) {
            error = {a.line, "frame " + std::to_string(frame) + " lies after the \"end\" at frame " +
                                 std::to_string(script.lastFrame) + " (line " + std::to_string(endLine) + ")"};
            return false;
        }
        lastNamed = std::max(lastNamed, frame);
    }
    // Without "end" the last named frame closes a headless run; RunWindow uses lastFrame only when
    // `ends` is set.
    if (endLine == 0) script.lastFrame = lastNamed;
    script.ends = endLine != 0;
    // Reached only on success, so after an error the caller's script holds no actions.
    script.actions = std::move(actions);
    return true;
}

}  // namespace sandbox
