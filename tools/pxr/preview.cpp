/*
 * Renders a track to video bytes. RenderPreview checks the options, sets up the simulated host and
 * a headless renderer, then for each frame advances the host's clock, evaluates the playback,
 * places the host's camera, draws, and writes the pixels to ffmpeg through Encoder. ffmpeg writes
 * into a TemporaryFolder, and the finished file is read back whole once Encoder::Finish has seen a
 * clean exit. Failures are thrown as runtime_error through Fail, and the destructors then stop
 * ffmpeg and remove the folder.
 */
#include "preview.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "borrowed_animation.h"
#include "animation/animation.h"
#include "animation/playback.h"
#include "camera/camera_state.h"
#include "hostsim/hostsim.h"
#include "hostsim/render/renderer.h"
#include "world_view.h"

extern char** environ;

namespace pxr {

namespace {

constexpr int kMp4Fps = 30, kGifFps = 15;
constexpr int kMp4Width = 960, kMp4Height = 540;
constexpr int kGifWidth = 480, kGifHeight = 270;
constexpr int kLargestSide = 3840;
constexpr int kMostFps = 120;
constexpr int kBarWidth = 30;
constexpr double kLongestPreviewMs = 3600 * 1000.0;  // an hour: far beyond any shot, short of a hung run
constexpr float kDefaultFov = 70.0f;  // the free camera's zoom at rest

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

struct Size {
    int width, height;
};

Size ParseSize(const std::string& text, bool gif) {
    if (text.empty()) return gif ? Size{kGifWidth, kGifHeight} : Size{kMp4Width, kMp4Height};
    int width = 0, height = 0;
    char extra = 0;
    // The %c catches trailing text: "960x540" fills two fields and passes, while "960x540p" fills
    // three and is refused because exactly 2 is wanted.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width < 16 || height < 16 ||
        width > kLargestSide || height > kLargestSide) {
        Fail("--size " + Quoted(text) + " is not WIDTHxHEIGHT from 16x16 to " + std::to_string(kLargestSide) + "x" +
             std::to_string(kLargestSide));
    }
    // The usual MP4 colour format halves both directions.
    if (!gif && (width % 2 != 0 || height % 2 != 0)) Fail("--size " + text + ": an MP4 needs an even width and height");
    return {width, height};
}

// ---------------------------------------------------------------------------
// A private folder, removed with what is in it
// ---------------------------------------------------------------------------

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pxr-preview-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and pattern holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) Fail(std::string("cannot make a temporary folder: ") + std::strerror(errno));
        path_ = pattern;
    }
    ~TemporaryFolder() {
        // The error_code overload reports failure without a filesystem exception, which must not
        // leave a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string operator/(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// ---------------------------------------------------------------------------
// ffmpeg, fed frames through a pipe
// ---------------------------------------------------------------------------

class Encoder {
public:
    Encoder(const std::vector<std::string>& arguments, const std::string& logPath) : logPath_(logPath) {
        int fds[2];
        // O_CLOEXEC keeps the write end out of ffmpeg. If ffmpeg inherited it, the pipe would
        // still have a writer after Finish closes ours, and ffmpeg would wait for more input
        // forever. The copy that adddup2 puts on standard input does not carry the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) Fail(std::string("cannot make a pipe: ") + std::strerror(errno));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        // The pointers refer to the strings in arguments, which stay alive for the whole call.
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // posix_spawnp returns the error number itself, so the checks below use error and not
        // errno.
        const int error = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (error != 0) {
            ::close(fds[1]);
            if (error == ENOENT) Fail("ffmpeg is not installed: install the Debian package ffmpeg (scripts/setup does)");
            Fail(std::string("cannot start ffmpeg: ") + std::strerror(error));
        }
        // Our copy of the read end is closed by now, so once ffmpeg exits the pipe has no reader
        // and write fails with EPIPE instead of blocking.
        input_ = fds[1];
        // A dying ffmpeg must end in a message, not in a signal.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &oldPipe_);
    }

    // After Finish both input_ and pid_ are -1 and only the old SIGPIPE handling is restored. When
    // an exception cuts the rendering short, this closes the pipe, terminates ffmpeg and waits for
    // it, so that no zombie process stays behind.
    ~Encoder() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        ::sigaction(SIGPIPE, &oldPipe_, nullptr);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    void Write(const uint8_t* bytes, size_t size) {
        // A pipe may take only part of a frame at once, so the loop moves on by what was accepted
        // until nothing is left.
        while (size > 0) {
            const ssize_t n = ::write(input_, bytes, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Finish throws when ffmpeg ended with an error, so the message below is reached
                // only when it exited with 0 before taking all frames.
                Finish();  // says why ffmpeg stopped reading
                Fail("ffmpeg stopped reading the frames");
            }
            bytes += n;
            size -= static_cast<size_t>(n);
        }
    }

    // Ends the input and waits for ffmpeg; fails with its last words.
    void Finish() {
        ::close(input_);
        // Marked closed before the wait, so that the destructor does not close the descriptor a
        // second time if the wait throws.
        input_ = -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0) {
            if (errno != EINTR) Fail(std::string("cannot wait for ffmpeg: ") + std::strerror(errno));
        }
        pid_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        std::string last;
        std::ifstream log(logPath_);
        for (std::string line; std::getline(log, line);) {
            if (!line.empty()) last = line;
        }
        Fail("ffmpeg failed" + (last.empty() ? std::string() : ": " + Quoted(last)));
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::string logPath_;
    struct sigaction oldPipe_ {};
};

std::vector<std::string> FfmpegArguments(const Size& size, int fps, bool gif, const std::string& output) {
    std::vector<std::string> arguments = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba",
        "-video_size", std::to_string(size.width) + "x" + std::to_string(size.height),
        "-framerate", std::to_string(fps), "-i", "pipe:0", "-an"};
    if (gif) {
        // One palette made for the whole clip, and a GIF that loops.
        arguments.insert(arguments.end(), {"-filter_complex", "split[a][b];[a]palettegen[p];[b][p]paletteuse",
                                           "-loop", "0", "-f", "gif", output});
    } else {
        arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "20", "-pix_fmt",
                                           "yuv420p", "-movflags", "+faststart", "-f", "mp4", output});
    }
    return arguments;
}

// ---------------------------------------------------------------------------
// Progress on standard error
// ---------------------------------------------------------------------------

class ProgressBar {
public:
    ProgressBar(int total, bool quiet) : total_(total), quiet_(quiet) {}
    ~ProgressBar() {
        if (shown_) std::cerr << "\n" << std::flush;
    }

    void Show(int done) {
        // Whole percents, rounded down: of 300 frames, 1 and 2 give 0 and 3 gives 1. The bar is
        // redrawn only when this number changes, and percent_ starts at -1 so that 0 is drawn too.
        const int percent = total_ > 0 ? done * 100 / total_ : 100;
        if (quiet_ || percent == percent_) return;
        percent_ = percent;
        shown_ = true;
        const int filled = percent * kBarWidth / 100;
        std::cerr << "\rpreview [" << std::string(filled, '#') << std::string(kBarWidth - filled, '-') << "] "
                  << (percent < 10 ? "  " : percent < 100 ? " " : "") << percent << "% " << done << "/" << total_
                  << " frames" << std::flush;
    }

private:
    int total_;
    bool quiet_;
    bool shown_ = false;
    int percent_ = -1;
};

// ---------------------------------------------------------------------------
// The world, played
// ---------------------------------------------------------------------------

void DrawWorldUnder(SDL_Renderer* renderer, int width, int height, void*) { sandbox::DrawWorld(renderer, width, height); }

// The free camera where playback starts, with the track's pose composed onto
// it as the plug-in composes it, handed to the host (whose row 0 points left).
void PlaceHostCamera(const Matrix& pose) {
    Matrix camera{};
    camera.At(0, 0) = camera.At(1, 1) = camera.At(2, 2) = 1.0f;
    camera.SetRow(3, kPreviewStart);
    // Worked out while camera still holds the start pose, before MultiplyRotation is given the
    // matrix as its last argument; the position goes back into row 3 after that.
    const Vector3 position = TransformPoint(camera, pose.Row(3));
    MultiplyRotation(camera, pose, camera);
    camera.SetRow(3, position);
    Matrix& host = *hostsim::Table().HostCameraMatrix;
    host = camera;
    for (float& c : host.row[0].v) c = -c;
}

}  // namespace

// Needs fps above 0 and a run time that is not infinite, or the loop would not end; RenderPreview
// checks both first. For 100 ms at 30 fps the frames fall at 0, 33, 66 and 100, which makes 4. A
// run time of 0 gives 1 frame.
int PreviewFrameCount(double runTimeMs, int fps) {
    int frames = 1;
    while (std::floor(double(frames - 1) * 1000 / fps) < runTimeMs) ++frames;
    return frames;
}

std::string RenderPreview(const Track& track, const PreviewRequest& request) {
    const Size size = ParseSize(request.size, request.gif);
    const int fps = request.fps.value_or(request.gif ? kGifFps : kMp4Fps);
    if (fps < 1 || fps > kMostFps) Fail("--fps " + std::to_string(fps) + " is not from 1 to " + std::to_string(kMostFps));
    if (track.rotation.empty()) Fail("the track has no rotation keys: playback would not start it");

    hostsim::HostConfig config;
    config.hostAssetDirectory = "";  // the world needs none of the host's files
    hostsim::NewHost(config);
    hostsim::QueueRenderer renderer(hostsim::QueueRenderer::Target::Headless, size.width, size.height);
    if (!renderer.Ok()) Fail("cannot draw: " + renderer.Error());
    renderer.SetUnderlay(DrawWorldUnder, nullptr);

    BorrowedAnimation borrowed(track);
    AnimationPlayback playback(&borrowed.animation, 0);
    const double runTimeMs = playback.RunTimeMs();
    // Written as a negation so that a NaN run time is refused as well.
    if (!(runTimeMs <= kLongestPreviewMs)) {
        Fail("the track plays for " + FormatFloat(static_cast<float>(runTimeMs / 1000)) +
             " s, longer than the hour a preview covers");
    }
    const int frames = PreviewFrameCount(runTimeMs, fps);

    // Declared before encoder and so destroyed after it: ffmpeg has ended before its output folder
    // is removed.
    const TemporaryFolder folder;
    const std::string encoded = folder / (request.gif ? "preview.gif" : "preview.mp4");
    Encoder encoder(FfmpegArguments(size, fps, request.gif, encoded), folder / "ffmpeg.log");
    ProgressBar bar(frames, request.quiet);
    const HostTable& host = hostsim::Table();
    uint32_t shownMs = 0;
    for (int i = 0; i < frames; ++i) {
        // Computed from i each time, so the rounding does not add up. At 30 fps the frames fall at
        // 0, 33, 66 and 100 ms, and hostsim::Frame gets steps of 33, 33 and 34.
        const auto ms = static_cast<uint32_t>(std::floor(double(i) * 1000 / fps));
        if (ms > shownMs) hostsim::Frame(ms - shownMs);  // the clock and the strolling characters
        shownMs = ms;
        // The last frame can lie past the end: with a run time of 90 ms at 30 fps it falls at 100
        // ms, and min holds progress at 1. A run time of 0 goes straight to 1 and avoids dividing
        // by zero.
        playback.progress = runTimeMs > 0 ? static_cast<float>(std::min(1.0, ms / runTimeMs)) : 1.0f;
        *host.HostCameraFovFrom = *host.HostCameraFovTo = kDefaultFov;  // what a track without zoom keys leaves
        playback.Evaluate();
        PlaceHostCamera(playback.pose);
        renderer.DrawFrame(nullptr, 0);
        const hostsim::Picture picture = renderer.ReadFrame();
        encoder.Write(picture.rgba.data(), picture.rgba.size());
        bar.Show(i + 1);
    }
    // Must come before the file is read: with +faststart, ffmpeg still rearranges the MP4 after
    // the last frame, so the file is complete only when the process has ended.
    encoder.Finish();
    std::ifstream in(encoded, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) Fail("cannot read what ffmpeg wrote");
    return bytes;
}


}  // namespace pxr
