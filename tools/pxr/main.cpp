// pxr: inspects, checks, dumps, builds and plots .pxr camera-animation files
// for animation authors.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>

#include "camera_path.h"
#include "files.h"
#include "path_file.h"
#include "pxr_format.h"
#include "pxr_json.h"
#ifdef PXR_WITH_PLOT
#include "pxr_plot.h"
#include "preview.h"
#endif
#include "shot.h"

namespace {

// The shot command's options, into the request.
CLI::App* AddShotCommand(CLI::App& app, pxr::ShotRequest& r) {
    // Each option is bound to a field of r by reference: parsing writes straight into it, so r has
    // to outlive the parse and stay where it is in memory. The app owns the subcommand; the
    // pointer returned only serves to ask later whether it was given.
    CLI::App* shot = app.add_subcommand(
        "shot",
        "Writes a ready-made move as JSON for pxr build (or, with --pxr, the .pxr itself). Each kind makes an\n"
        "8-second shot without options, eased in and out over 1 s:\n"
        "  orbit      circles a point --radius ahead and --height below, looking at it (--degrees, --direction)\n"
        "  dolly      moves --distance straight ahead\n"
        "  crane      rises by --rise and moves --distance ahead, tilting to --tilt degrees\n"
        "  pan        turns by --degrees on the spot (above 0 to the left)\n"
        "  dollyzoom  moves --back from a subject --distance ahead, narrowing the view from --fov degrees so\n"
        "             that the subject keeps its size on screen");
    shot->add_option("KIND", r.kind, "orbit, dolly, crane, pan or dollyzoom")->required();
    shot->add_option("-o,--output", r.output,
                     "the file to write, - for standard output; a link is followed, a device or a pipe written in\n"
                     "place, a read-only file refused")
        ->required();
    shot->add_flag("--pxr", r.pxr, "write the built .pxr rather than its JSON");
    shot->add_option("--name", r.name, "the track's name (the kind's by default)");
    // The number in parentheses, here and in the options below, is help text only. When an option
    // is left out, its field of r keeps the value it had before the parse, so a default changed in
    // one place has to be changed in the other too.
    shot->add_option("--seconds", r.seconds, "how long the shot lasts (8)");
    shot->add_option("--ease", r.ease, "seconds of easing in and of easing out (1; 0 for none)");
    shot->add_option("--radius", r.radius, "orbit: distance from the point circled (20)");
    shot->add_option("--height", r.height, "orbit: how far the point lies below the camera (6)");
    shot->add_option("--degrees", r.degrees, "orbit: how far around (360); pan: how far to turn (90)");
    shot->add_option("--direction", r.direction, "orbit: right (counter-clockwise seen from above) or left");
    shot->add_option("--distance", r.distance,
                     "dolly: how far ahead (12); crane: how far ahead (6); dollyzoom: the subject's distance (20)");
    shot->add_option("--rise", r.rise, "crane: how far up (8)");
    shot->add_option("--tilt", r.tilt, "crane: the pitch at the end in degrees, below 0 down (-30)");
    shot->add_option("--back", r.back, "dollyzoom: how far back the camera moves (15)");
    shot->add_option("--fov", r.fov, "dollyzoom: the field of view at the start in degrees, above 0 and at most 170 (60)");
    return shot;
}

#ifdef PXR_WITH_PLOT
// The preview command's options, into the request.
CLI::App* AddPreviewCommand(CLI::App& app, pxr::PreviewRequest& r) {
    // Bound to r in the same way as the shot options, so r must live until the preview has run.
    // The track is left empty when -t is not given, which Preview takes as the first track.
    CLI::App* preview = app.add_subcommand(
        "preview",
        "Plays a track in the sandbox's world, headless, and encodes it with ffmpeg: an MP4, or a looping GIF.\n"
        "The camera starts level above the square, looking forward; a progress bar goes to stderr.");
    preview->add_option("FILE", r.input, "the .pxr file")->required();
    preview->add_option("-t,--track", r.track, "the track's name, or its number as pxr info shows it (the first)");
    preview->add_option("-o,--output", r.output,
                        "the video to write, - for standard output; a link is followed, a device or a pipe\n"
                        "written in place, a read-only file refused")
        ->required();
    preview->add_flag("--gif", r.gif, "a small looping GIF (480x270, 15 frames a second) instead of an MP4");
    preview->add_option("--size", r.size, "WIDTHxHEIGHT (960x540 for an MP4)");
    preview->add_option("--fps", r.fps, "frames a second (30 for an MP4)");
    preview->add_flag("-q,--quiet", r.quiet, "no progress bar");
    return preview;
}
#endif

using pxr::Failure;
using pxr::ReadWholeFile;
using pxr::WriteOutput;

// Gives, for example, "a.pxr: offset 12: warning: ..." for a warning, and the same without
// "warning: " for an error. The leading "pxr: " is left to whoever prints the line, since the text
// also goes into Failure messages, to which Run adds it.
std::string At(const std::string& path, const pxr::Finding& finding) {
    return path + ": offset " + std::to_string(finding.offset) + ": " + (finding.IsWarning() ? "warning: " : "") +
           finding.message;
}

// The file's content; refuses a file that is not well formed.
pxr::ParsedFile ParseWellFormed(const std::string& path) {
    // Parse reports a broken layout in layoutErrors rather than by throwing, so the list has to be
    // looked at before the tracks are used. Validate calls Parse itself because it wants the whole
    // list, not a refusal.
    pxr::ParsedFile parsed = pxr::Parse(ReadWholeFile(path));
    // One finding is enough to refuse the file, and only the first is named, which keeps the error
    // to one line. Content problems, such as a time that is not finite, are not looked for here;
    // callers that mind them run CheckContent themselves.
    if (!parsed.layoutErrors.empty()) {
        throw Failure{At(path, parsed.layoutErrors.front()) + " (pxr validate lists every problem)"};
    }
    return parsed;
}

// ---------------------------------------------------------------------------
// info
// ---------------------------------------------------------------------------

std::string Seconds(float time) { return pxr::FormatFloat(static_cast<float>(time / pxr::kTimeUnitsPerSecond)) + " s"; }

// Serves the rotation, position and fov keys alike: all it needs of a key is a floating-point
// time.
template <class Key>
void PrintList(const std::string& kind, const std::vector<Key>& keys) {
    // The + binds tighter than <<, so the colon is joined to the kind before the padding is
    // applied: "fov:" gets six spaces and "rotation:" one, and the counts line up. The width holds
    // for this one item only, while std::left stays set on the stream.
    std::cout << "  " << std::left << std::setw(10) << kind + ":" << keys.size() << (keys.size() == 1 ? " key" : " keys");
    if (!keys.empty()) {
        // These are the first and last keys in file order, not the smallest and largest times. The
        // two agree only when times never fall from key to key, which info does not check.
        const float first = keys.front().time;
        const float last = keys.back().time;
        // Times are shown in the file's own unit and in seconds; at 30 units a second, a last key
        // at 45 ends at 1.5 s.
        std::cout << ", time " << pxr::FormatFloat(first) << " to " << pxr::FormatFloat(last) << " (" << Seconds(first)
                  << " to " << Seconds(last) << ")";
    }
    // Counts over the whole list, because a NaN or an infinity in the middle would not show in the
    // first and last times printed above.
    const auto notFinite = std::count_if(keys.begin(), keys.end(), [](const Key& k) { return !std::isfinite(k.time); });
    if (notFinite > 0) {
        std::cout << "; " << notFinite << (notFinite == 1 ? " time is" : " times are") << " not a finite number";
    }
    std::cout << "\n";
}

// Only the layout has to be sound here, so a file with bad key times can still be looked at. That
// is why the code below has to cope with empty lists and with times that are not finite.
int Info(const std::string& path) {
    const pxr::File file = ParseWellFormed(path).file;
    std::cout << path << ": " << file.tracks.size() << (file.tracks.size() == 1 ? " track" : " tracks") << "\n";
    for (size_t i = 0; i < file.tracks.size(); ++i) {
        const pxr::Track& track = file.tracks[i];
        std::cout << pxr::DescribeTrack(i, track.name) << ": ";
        // The last rotation key alone sets the duration; position and fov keys that run longer do
        // not extend it. The empty case has to be tested first, since back() on an empty vector is
        // undefined.
        if (track.rotation.empty()) {
            std::cout << "no rotation keys, not playable\n";
        } else if (!std::isfinite(track.rotation.back().time)) {
            std::cout << "no duration: the last rotation key's time " << pxr::FormatFloat(track.rotation.back().time)
                      << " is not a finite number\n";
        } else {
            std::cout << "duration " << Seconds(track.rotation.back().time) << "\n";
        }
        PrintList("rotation", track.rotation);
        PrintList("position", track.position);
        PrintList("fov", track.fov);
    }
    // Bytes after the last track do not make a file ill-formed, so they get this far and are
    // merely reported.
    if (!file.trailing.empty()) std::cout << file.trailing.size() << " bytes after the last track\n";
    return 0;
}

// ---------------------------------------------------------------------------
// dump and build
// ---------------------------------------------------------------------------

int Dump(const std::string& path) {
    const pxr::ParsedFile parsed = ParseWellFormed(path);
    // The check runs before anything is printed, so a refused file leaves standard output empty
    // instead of holding half a JSON text. Only values that are not finite stop a dump; other
    // content problems, such as times that fall, go into the JSON as they are.
    for (const pxr::Finding& finding : pxr::CheckContent(parsed)) {
        if (finding.problem == pxr::Problem::kNotFinite) throw Failure{At(path, finding) + " (JSON cannot hold it)"};
    }
    std::cout << pxr::ToJsonText(parsed.file);
    return 0;
}

// A camera path file saved by the path editor: the track it resolves into,
// as the editor saved it beside the file. What the reader skipped is warned
// of, as the editor shows it.
pxr::File BuildPath(const std::string& path, const std::string& bytes) {
    // Two steps can fail, reading the file and resolving it into a track, and each reports through
    // its own ok and error. Notes are printed between them, so they are seen even when resolving
    // then fails.
    const pxr::PathFileRead read = pxr::ReadPathFile(bytes);
    if (!read.ok) throw Failure{path + ": " + read.error};
    for (const std::string& note : read.notes) std::cerr << "pxr: " << path << ": warning: " << note << "\n";
    const pxr::ResolvedPath resolved = pxr::ResolvePath(read.path);
    if (!resolved.ok) throw Failure{path + ": " + resolved.error};
    // A path file yields a file of exactly one track.
    pxr::File file;
    file.tracks.push_back(resolved.track);
    return file;
}

// The result is complete in memory before WriteOutput is called, so bad input ends in a Failure
// with the output not yet touched.
int Build(const std::string& jsonPath, const std::string& outputPath) {
    pxr::File file;
    std::vector<std::string> warnings;
    const std::string bytes = ReadWholeFile(jsonPath);
    // The content decides which reader is used, not the file's extension, so a renamed path file
    // is still recognised.
    if (pxr::IsPathFile(bytes)) {
        file = BuildPath(jsonPath, bytes);
    } else {
        // BuildError is turned into a Failure here because this is where the input's path is known
        // and can be put in front of the message.
        try {
            file = pxr::FromJsonText(bytes, &warnings);
        } catch (const pxr::BuildError& e) {
            throw Failure{jsonPath + ": " + e.what()};
        }
    }
    // Filled by FromJsonText only. For a path file the list is empty, as BuildPath has already
    // printed its own notes.
    for (const std::string& warning : warnings) std::cerr << "pxr: " << jsonPath << ": warning: " << warning << "\n";
    WriteOutput(outputPath, pxr::Write(file));
    return 0;
}

// ---------------------------------------------------------------------------
// validate
// ---------------------------------------------------------------------------

constexpr size_t kMostFindingsShown = 100;

int Validate(const std::string& path) {
    // Parse is called directly, not through ParseWellFormed, which would stop at the first layout
    // error.
    const pxr::ParsedFile parsed = pxr::Parse(ReadWholeFile(path));
    std::vector<pxr::Finding> findings = parsed.layoutErrors;
    // The content check runs even when there are layout errors, on whatever could be parsed, so
    // one run shows both kinds of problem.
    const std::vector<pxr::Finding> content = pxr::CheckContent(parsed);
    findings.insert(findings.end(), content.begin(), content.end());
    // The two lists are merged into file order. The sort is stable, so at equal offsets a layout
    // error stays ahead of a content finding, and findings of one kind keep the order they were
    // reported in.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const pxr::Finding& a, const pxr::Finding& b) { return a.offset < b.offset; });

    // With 130 findings, 100 are listed and the line after the loop says that 30 more are not
    // shown.
    for (size_t i = 0; i < std::min(findings.size(), kMostFindingsShown); ++i) {
        std::cerr << "pxr: " << At(path, findings[i]) << "\n";
    }
    if (findings.size() > kMostFindingsShown) {
        std::cerr << "pxr: " << path << ": " << findings.size() - kMostFindingsShown << " more problems not shown\n";
    }
    // Counts all findings, not just those listed: an error in 101st place still makes the file
    // fail.
    const auto warnings = std::count_if(findings.begin(), findings.end(), [](auto& f) { return f.IsWarning(); });
    // One finding that is not a warning is enough for status 1. The status is returned rather than
    // thrown as a Failure, because the findings on stderr already are the error message. With
    // three findings that are all warnings, the "ok" line is printed and the status is 0.
    if (static_cast<size_t>(warnings) != findings.size()) return 1;
    std::cout << path << ": ok, " << parsed.file.tracks.size() << (parsed.file.tracks.size() == 1 ? " track" : " tracks");
    if (warnings > 0) std::cout << ", " << warnings << (warnings == 1 ? " warning" : " warnings");
    std::cout << "\n";
    return 0;
}

#ifdef PXR_WITH_PLOT

// ---------------------------------------------------------------------------
// plot
// ---------------------------------------------------------------------------

// The track that `-t` names: its name, or else its number as info shows it.
size_t ChooseTrack(const std::string& path, const pxr::File& file, const std::string& wanted) {
    // Names are tried before numbers, so "2" picks a track named "2" even if it is not the one at
    // index 2. All matches are collected, not just the first, so that a name shared by several
    // tracks is refused instead of silently choosing one.
    std::vector<size_t> named;
    for (size_t i = 0; i < file.tracks.size(); ++i) {
        if (file.tracks[i].name == wanted) named.push_back(i);
    }
    if (named.size() == 1) return named.front();
    if (named.size() > 1) {
        throw Failure{path + ": " + std::to_string(named.size()) + " tracks are named " + pxr::Quoted(wanted) +
                      ": give the track's number"};
    }
    size_t index = 0;
    // At most nine digits are let through, so the largest value is 999999999, which fits an
    // unsigned long even where that has 32 bits, and stoul cannot throw. The empty string is ruled
    // out separately because all_of is true for it.
    const bool isNumber = !wanted.empty() && wanted.size() < 10 &&
                          std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (isNumber) index = std::stoul(wanted);
    // Numbers count from 0: in a file of three tracks "2" is the last one and "3" is refused.
    // Short-circuiting matters little here, as index is still 0 when the word is not a number.
    if (!isNumber || index >= file.tracks.size()) {
        throw Failure{path + ": no track named or numbered " + pxr::Quoted(wanted) + " (pxr info lists them)"};
    }
    return index;
}

// Where track `index` goes when all tracks are plotted: plot.png becomes
// plot-0.png, plot-1.png ...
std::string NumberedPath(const std::string& output, size_t index) {
    // The pieces are joined in the path's native string type, which is wide on Windows and narrow
    // on Linux, so names outside ASCII survive. For "out/a.b.png" and index 1 the stem is "a.b"
    // and the extension ".png", giving "a.b-1.png" in "out". Without an extension the number
    // simply goes at the end.
    const std::filesystem::path path = pxr::PathFromUtf8(output);
    return pxr::Utf8FromPath(path.parent_path() /
                             (path.stem().native() + pxr::PathFromUtf8("-" + std::to_string(index)).native() +
                              path.extension().native()));
}

// Goes through three stages: refuse files with errors, settle which tracks to draw, then draw and
// write them one by one. Every check on the file and the choice is made before the first PNG is
// written.
int Plot(const std::string& path, const std::string& wanted, const std::string& outputPath) {
    const pxr::ParsedFile parsed = ParseWellFormed(path);
    // Stricter than Dump, which refuses only values that are not finite: any content error stops
    // the plot, while warnings are let through without a word.
    for (const pxr::Finding& finding : pxr::CheckContent(parsed)) {
        if (!finding.IsWarning()) throw Failure{At(path, finding) + " (pxr validate lists every problem)"};
    }
    const pxr::File& file = parsed.file;
    if (file.tracks.empty()) throw Failure{path + ": has no tracks to plot"};
    std::vector<size_t> chosen;
    // An empty name stands for "no -t given" and selects all tracks. As the file has at least one
    // track by now, chosen is never empty.
    if (!wanted.empty()) {
        chosen.push_back(ChooseTrack(path, file, wanted));
    } else {
        for (size_t i = 0; i < file.tracks.size(); ++i) chosen.push_back(i);
    }
    // Several images cannot share one stream, and "-" must not reach NumberedPath, which would
    // take it for a file name and make "--0" of it.
    if (chosen.size() > 1 && outputPath == "-") {
        throw Failure{path + ": has " + std::to_string(chosen.size()) +
                      " tracks; choose one with -t to write to standard output"};
    }
    const std::string fileName = pxr::Utf8FromPath(pxr::PathFromUtf8(path).filename());
    for (const size_t index : chosen) {
        std::string png;
        // The PNG is finished in memory before its target is opened, so a track that cannot be
        // drawn leaves its own target alone. Files written for earlier tracks in this loop stay.
        try {
            png = pxr::PlotTrackPng(file.tracks[index], index, fileName);
        } catch (const pxr::PlotError& e) {
            throw Failure{path + ": " + e.what()};
        }
        // Numbers follow the track's index in the file. They are added only when several tracks
        // are drawn; a single one goes to exactly the path that was given.
        const std::string target = chosen.size() > 1 ? NumberedPath(outputPath, index) : outputPath;
        WriteOutput(target, png);
        // The name is printed only when it was derived from the output path. With a single track
        // the PNG itself may be going to standard output, where an extra line would spoil it.
        if (chosen.size() > 1) std::cout << target << "\n";
    }
    return 0;
}

// ---------------------------------------------------------------------------
// preview
// ---------------------------------------------------------------------------

int Preview(const pxr::PreviewRequest& request) {
    // The same gate as in Plot: a sound layout, no content errors, at least one track. Index 0
    // below relies on that last check.
    const pxr::ParsedFile parsed = ParseWellFormed(request.input);
    for (const pxr::Finding& finding : pxr::CheckContent(parsed)) {
        if (!finding.IsWarning()) throw Failure{At(request.input, finding) + " (pxr validate lists every problem)"};
    }
    const pxr::File& file = parsed.file;
    if (file.tracks.empty()) throw Failure{request.input + ": has no tracks to play"};
    const size_t index = request.track.empty() ? 0 : ChooseTrack(request.input, file, request.track);
    std::string video;
    // The whole video is held in memory and written only once rendering has succeeded. The message
    // is prefixed with "preview: " rather than the input's path.
    try {
        video = pxr::RenderPreview(file.tracks[index], request);
    } catch (const std::runtime_error& e) {
        throw Failure{"preview: " + std::string(e.what())};
    }
    WriteOutput(request.output, video);
    return 0;
}

#endif  // PXR_WITH_PLOT

}  // namespace

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

namespace {

constexpr const char* kVersion = "pxr 1.1 (.pxr files with magic PXR1)";
// Holds plot and preview in every build, so that where they are not built they reach their own
// explanation in Run instead of being called unknown. A new subcommand has to be added here as
// well as in Run, or UnknownCommand turns it away before it is parsed.
const char* const kCommands[] = {"info", "dump", "build", "validate", "plot", "shot", "preview"};

// What `plot` says where it is not built (its drawing library is not there
// for Windows): where a track's path can be seen instead.
constexpr const char* kNoPlot =
    "plot is not in this build of pxr: import the file into Blender with the add-on pelorix_pxr.py "
    "(File > Import > Pelorix camera animation) to see and play its tracks";

// The first word when it is meant as a command and is none of ours.
std::optional<std::string> UnknownCommand(const std::vector<std::string>& arguments) {
    // Element 0 is the program's name, so the first word is element 1. No word at all, or one
    // starting with a dash such as --help, is left to the parser.
    if (arguments.size() < 2 || arguments[1].starts_with('-')) return std::nullopt;
    const std::string& word = arguments[1];
    for (const char* command : kCommands) {
        if (word == command) return std::nullopt;
    }
    return word;
}

// "/?" asks a Windows program for its help; pxr.exe answers as to --help,
// there or after a command (pxr build /?). No Windows path holds a "?". On
// Linux it stays a path.
std::vector<std::string> WithWindowsHelp(std::vector<std::string> arguments) {
#ifdef _WIN32
    // Only an argument that is exactly "/?" is replaced; a longer one that merely contains it
    // stays as it is.
    std::replace(arguments.begin(), arguments.end(), std::string("/?"), std::string("--help"));
#endif
    return arguments;
}

// Returns the exit status: 2 for a command line that cannot be understood, 1 for a command that
// failed or is not in this build, 0 for success, help and version. The order matters: the first
// word is checked before parsing, and parsing is over before any command touches a file.
int Run(const std::vector<std::string>& givenArguments) {
    pxr::PrepareStandardStreams();
    const std::vector<std::string> arguments = WithWindowsHelp(givenArguments);
    // The pointers refer into the strings of arguments, which therefore must stay alive and
    // unchanged until the parse is done.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    const int argc = static_cast<int>(argv.size());

    // Named here, or the usage line would show the path it was started by.
    CLI::App app{"pxr: inspect, check, dump, build and plot .pxr camera-animation files.", "pxr"};
    // Options are -o and --output everywhere: on Windows a word starting with
    // "/" is a path from the drive's root (/Games/x.pxr), not an option. Set
    // before the commands are added, which take it over.
    app.allow_windows_style_options(false);
    // Exactly one subcommand has to be given. The dispatch at the end depends on it, as its last
    // branch takes validate for granted.
    app.require_subcommand(1);
    app.set_version_flag("--version", kVersion);
    app.footer(
        "Key times are in 1/30 s from the start of the track, never below 0. Every error is one line on stderr,\n"
        "and the exit status is then non-zero.\n"
        "validate exits with 1 when it finds errors; warnings (a track too short to play, bytes after the last\n"
        "track) alone leave it 0.\n"
        "build reads the JSON dump writes, and also \"seconds\" in place of \"time\", \"angles\": [pitch, roll, yaw]\n"
        "in degrees in place of \"quat\", and // comments; dump then build gives back the same bytes.\n"
        "A track with \"smooth\": {\"rate\": 30} is resampled at that many keys per second: positions on a\n"
        "centripetal Catmull-Rom spline, rotations by slerp along the shorter arc, the field of view on a\n"
        "monotone cubic; the given keys are kept exactly.");
    // Done before parsing so that the message can quote the mistyped word and stay on one line.
    if (const std::optional<std::string> unknown = UnknownCommand(arguments)) {
        std::cerr << "pxr: unknown command " << pxr::Quoted(*unknown) << " (see pxr --help)\n";
        return 2;
    }
#ifndef PXR_WITH_PLOT
    // Has to come before the parse, or "pxr plot" without a file would be told of a missing
    // argument instead. It also keeps plot from the dispatch below, which has no branch for it in
    // this build and would end up in Validate.
    if (arguments.size() >= 2 && arguments[1] == "plot") {
        std::cerr << "pxr: " << kNoPlot << "\n";
        return 1;
    }
    // The preview draws with the simulated host, which is not built for Windows.
    if (arguments.size() >= 2 && arguments[1] == "preview") {
        std::cerr << "pxr: preview is not in this build of pxr: run pxr preview on Linux, or import the file into "
                     "Blender with the add-on pelorix_pxr.py and play it there\n";
        return 1;
    }
#endif

    // Several subcommands bind their options to these same two strings. They cannot get in each
    // other's way, since only one subcommand is accepted per run.
    std::string input;
    std::string output;
    CLI::App* info = app.add_subcommand("info", "Tracks, key counts, durations and key time ranges");
    info->add_option("FILE", input, "the .pxr file")->required();
    CLI::App* dump = app.add_subcommand("dump", "The whole file as JSON on stdout");
    dump->add_option("FILE", input, "the .pxr file")->required();
    CLI::App* build = app.add_subcommand(
        "build", "Writes a .pxr file from its JSON description, or from a camera path file (.pxrpath) the game's\n"
                 "path editor saved beside its track, which it makes again byte for byte");
    build->add_option("JSON", input, "the JSON description, UTF-8 or UTF-16 text, or a camera path file")->required();
    build->add_option("-o,--output", output,
                      "the .pxr file to write, - for standard output; a link is followed, a device or a pipe\n"
                      "written in place, a read-only file refused")
        ->required();
    // Declared in both builds because plot's options are registered in both. Preview keeps its
    // track in its own request.
    std::string track;
#ifdef PXR_WITH_PLOT
    CLI::App* plot = app.add_subcommand(
        "plot",
        "Draws each track as playback moves the camera: the path from above and from the side with its keys\n"
        "and the view direction at regular times, and the field of view against time (PNG)");
#else
    // Still registered, so that the help of a build without plotting lists the command and says
    // what to use instead.
    CLI::App* plot = app.add_subcommand("plot", kNoPlot);
#endif
    plot->add_option("FILE", input, "the .pxr file")->required();
    plot->add_option("-t,--track", track, "the track's name, or its number as pxr info shows it; all tracks when left out");
    plot->add_option("-o,--output", output,
                     "the PNG to write, - for standard output; with several tracks NAME.png becomes NAME-0.png,\n"
                     "NAME-1.png ... (the names are printed)")
        ->required();
    CLI::App* validate = app.add_subcommand(
        "validate",
        "Lists every problem in a file with its byte offset. Key times must not be below 0 and must not fall\n"
        "from key to key; equal times in a row are allowed (playback takes them as a cut).");
    validate->add_option("FILE", input, "the .pxr file")->required();

    // Filled by the parse and read by RunShot at the end, so it lives in Run rather than in
    // AddShotCommand.
    pxr::ShotRequest shotRequest;
    CLI::App* shot = AddShotCommand(app, shotRequest);
#ifdef PXR_WITH_PLOT
    pxr::PreviewRequest previewRequest;
    CLI::App* preview = AddPreviewCommand(app, previewRequest);
#endif

    // CLI11 also reports --help and --version by throwing, with an exit code of Success. For
    // those, app.exit prints the text and returns 0. Real mistakes are printed here instead, to
    // keep the "pxr: " prefix and the single line, and end in status 2.
    try {
        app.parse(argc, argv.data());
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        std::cerr << "pxr: " << e.what() << " (see pxr --help)\n";
        return 2;
    }

    try {
        int status = 0;
        // Just one parsed() is true at this point. A new command needs its branch before the final
        // else, or it would run as validate.
        if (info->parsed())
            status = Info(input);
        else if (dump->parsed())
            status = Dump(input);
        else if (build->parsed())
            status = Build(input, output);
#ifdef PXR_WITH_PLOT
        else if (plot->parsed())
            status = Plot(input, track, output);
        else if (preview->parsed())
            status = Preview(previewRequest);
#endif
        else if (shot->parsed())
            status = pxr::RunShot(shotRequest, WriteOutput);
        else
            status = Validate(input);
        // A full disk must not pass for a finished dump.
        if (!std::cout.flush()) throw Failure{"cannot write to standard output"};
        return status;
    } catch (const Failure& failure) {
        // The message already names the file where that matters, so only the program's name is
        // added.
        std::cerr << "pxr: " << failure.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Catches what was not turned into a Failure, such as std::bad_alloc on a huge file, so
        // that this too ends in one line and status 1 rather than in std::terminate.
        std::cerr << "pxr: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

#ifdef _WIN32
// Windows hands over wide arguments here, so names outside the current code page are not lost.
// From this point on Run works with UTF-8 strings on both systems, and PathFromUtf8 turns them
// back where a path is needed.
int wmain(int argc, wchar_t** argv) { return Run(pxr::Utf8Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { return Run(pxr::Utf8Arguments(argc, argv)); }
#endif
