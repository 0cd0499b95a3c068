// The window's playback row, its time slider and countdown, and the take:
// record, play it instead of the path, trim its ends.
#include "path/path_editor.h"
#include "path/path_playback.h"
#include "path/path_take.h"
#include "path/path_widgets.h"
#include "path/path_window.h"

namespace {

// The length is the time of the last rotation key, turned into seconds; a null track or one
// without keys counts as 0.
float TrackSeconds(const pxr::Track* track) {
    if (track == nullptr || track->rotation.empty()) return 0;
    return static_cast<float>(pxr::PlaybackMs(track->rotation.back().time) / 1000);
}

// The length of what Play would play: the playback's own while there is one.
float SourceSeconds() {
    if (gPathPlayer.playback) return PathPlayLength();
    if (gPathPlayer.playTake) return TrackSeconds(TakeTrackNow());
    const pxr::ResolvedPath& resolved = ResolvedPathNow();
    return resolved.ok ? TrackSeconds(&resolved.track) : 0;
}

// Two keys are enough to show the take's widgets, while TakeTrackNow needs a tenth of a second:
// with three keys the span of 2 is cut to 0 and it gives null.
bool HasTake() { return !gTake.recording && gTake.keys.size() >= 2; }

void ShowTime() {
    PathWindow& w = gPathWindow;
    // The range follows the source even during a drag; only the value is held back.
    w.time->max = SourceSeconds();
    // A knob being dragged or a value being typed is the user's.
    if (w.time->dragging || w.time->valueField != nullptr) return;
    ShowInSlider(w.time, w.shownTime, PathPlaySeconds());
}

void ShowTake() {
    PathWindow& w = gPathWindow;
    const bool take = HasTake();
    // This is also reached while recording, so starting a new take switches playback back to the
    // path.
    if (!take) gPathPlayer.playTake = false;
    w.useTake->checked = gPathPlayer.playTake;
    ShowCheck(w.useTake, take);
    Show(w.trimStart, take);
    Show(w.trimEnd, take);
    if (!take) return;
    w.trimStart->max = w.trimEnd->max = TakeSeconds();
    ShowInSlider(w.trimStart, w.shownTrimStart, gTake.trimStart);
    ShowInSlider(w.trimEnd, w.shownTrimEnd, gTake.trimEnd);
}

void ApplyButtons() {
    const PathWindow& w = gPathWindow;
    if (w.play->clicked) {
        if (IsPathPlaying())
            PausePath();
        else
            PlayPath();
    }
    if (w.stop->clicked) StopPathPlayback();
    if (w.record->clicked) ToggleTake();
    if (w.loop->changed) gPathPlayer.loop = w.loop->checked != 0;
}

void ApplyTake() {
    PathWindow& w = gPathWindow;
    if (w.useTake->changed) {
        // Stopped before the switch: the playback borrows its keys from the old source, and
        // PlayPath would go on with them if it were paused.
        StopPathPlayback();
        gPathPlayer.playTake = w.useTake->checked != 0;
    }
    // Both calls run before the test because SliderMoved also updates the shown value; inside the
    // || the second would be skipped when the first moved.
    const bool start = SliderMoved(w.trimStart, w.shownTrimStart);
    const bool end = SliderMoved(w.trimEnd, w.shownTrimEnd);
    if (start || end) TrimTake(w.trimStart->value, w.trimEnd->value);
}

}  // namespace

void ShowPlaybackInWidgets() {
    PathWindow& w = gPathWindow;
    SetButtonText(w.play, IsPathPlaying() ? "Pause" : "Play");
    SetButtonText(w.record, gTake.recording ? "End take" : "Record");
    w.loop->checked = gPathPlayer.loop;
    ShowTime();
    ShowTake();
}

void ApplyPlaybackWidgets() {
    PathWindow& w = gPathWindow;
    ApplyButtons();
    // Works with no playback too: ScrubPath then starts one, paused.
    if (SliderMoved(w.time, w.shownTime)) ScrubPath(w.time->value);
    ApplyTake();
}
