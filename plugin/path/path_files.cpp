// Saving and opening. "Save" writes the track (the path resolved, or the
// take) as "<name>.pxr" in the animation folder, where the load window lists
// it, and beside a path's track its path file "<name>.pxrpath" with the
// nodes in the world and the options, which "Open" brings back for editing.
// A file already there is replaced only after a second press. "Open" lists
// path files and animation files; a track opens as a path seen from where
// the camera is.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "camera/camera_state.h"
#include "panels/panels.h"
#include "path/path_editor.h"
#include "path/path_file_io.h"
#include "path/path_playback.h"
#include "path/path_take.h"
#include "path/path_widgets.h"
#include "path/path_window.h"
#include "settings/settings.h"
#include "shaping/path_file.h"

namespace {

constexpr const char* kTrackExtension = ".pxr";
constexpr int kMostOfferedNames = 999;

bool EndsWith(const std::string& text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i) {
        const char c = text[text.size() - end.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != end[i]) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

// Windows refuses these in a name, and these names whatever their extension.
bool IsFileName(const std::string& name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ' || name.front() == ' ') return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    std::string upper;
    for (const char c : name) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (const char* reserved : {"CON", "PRN", "AUX", "NUL"})
        if (upper == reserved) return false;
    const bool numbered = upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9';
    return !(numbered && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0));
}

// The name typed, without a ".pxr" the user may have added.
std::string TypedName() {
    std::string name = gPathWindow.name->GetText();
    if (EndsWith(name, kTrackExtension)) name.resize(name.size() - std::strlen(kTrackExtension));
    return name;
}

bool NameIsFree(const std::string& name) {
    std::string track, path;
    return AnimationFolderPath(name + kTrackExtension, track) && !FileExists(track) &&
           AnimationFolderPath(pxr::PathFileName(name + kTrackExtension), path) && !FileExists(path);
}

void OfferFreeName() {
    for (int i = 1; i <= kMostOfferedNames; ++i) {
        const std::string name = "path" + std::to_string(i);
        if (!NameIsFree(name)) continue;
        gPathWindow.name->SetText(name.c_str());
        return;
    }
}

// ---------------------------------------------------------------------------
// Save
// ---------------------------------------------------------------------------

void AskToReplace(bool ask) {
    gPathWindow.replaceAsked = ask;
    gPathWindow.askedRevision = gPath.revision;
    SetButtonText(gPathWindow.save, ask ? "Replace?" : "Save");
}

// What "Save" writes: the take, or the path resolved; null with the reason
// in the message.
const pxr::Track* TrackToSave() {
    if (gPathPlayer.playTake) {
        const pxr::Track* take = TakeTrackNow();
        if (take == nullptr) gPath.message = "No take to save";
        return take;
    }
    const pxr::ResolvedPath& resolved = ResolvedPathNow();
    if (!resolved.ok) gPath.message = "Not saved: " + resolved.error;
    return resolved.ok ? &resolved.track : nullptr;
}

// The load window's file list, when it shows one, with the new file in it.
void ListInLoadWindow() {
    if (gPanels.fileList == nullptr || gPanels.animState != kAnimStateFiles) return;
    gPanels.fileList->Reset();
    FillFileList(gPanels.fileList);
}

bool WriteTrack(const pxr::Track& track, const std::string& name, const std::string& file) {
    pxr::File pxr;
    pxr.tracks.push_back(track);
    pxr.tracks.back().name = name.substr(0, kTrackNameMax);
    return WriteFileWhole(file, pxr::Write(pxr));
}

void WritePathBeside(const std::string& name) {
    const std::string pathFile = pxr::PathFileName(name + kTrackExtension);
    std::string file;
    gPath.path.name = name.substr(0, kTrackNameMax);
    if (AnimationFolderPath(pathFile, file) && WriteFileWhole(file, pxr::WritePathFile(gPath.path)))
        gPath.message = "Saved " + name + kTrackExtension + " and " + pathFile;
    else
        gPath.message = "Saved " + name + kTrackExtension + "; could not write " + pathFile +
                        ": the folder is read-only or the disk is full";
}

void Save() {
    const std::string name = TypedName();
    std::string file;
    if (!IsFileName(name) || !AnimationFolderPath(name + kTrackExtension, file)) {
        gPath.message = "Type a name for the file (no \\ / : * ? \" < > |)";
        return;
    }
    const pxr::Track* track = TrackToSave();
    if (track == nullptr) return;
    std::string beside;
    const bool besideThere = !gPathPlayer.playTake &&
                             AnimationFolderPath(pxr::PathFileName(name + kTrackExtension), beside) &&
                             FileExists(beside);
    if ((FileExists(file) || besideThere) && !gPathWindow.replaceAsked) {
        AskToReplace(true);
        gPath.message = name + " is there already: press again to replace it";
        return;
    }
    AskToReplace(false);
    if (!WriteTrack(*track, name, file)) {
        gPath.message = "Could not write " + name + kTrackExtension +
                        ": the folder is read-only or the disk is full; the old file is kept";
        return;
    }
    if (gPathPlayer.playTake)
        gPath.message = "Saved the take as " + name + kTrackExtension;
    else
        WritePathBeside(name);
    ListInLoadWindow();
}

// ---------------------------------------------------------------------------
// Open
// ---------------------------------------------------------------------------

void ShowFiles(bool files) {
    PathWindow& w = gPathWindow;
    w.filesShown = files;
    for (GUIButton* b : {w.add, w.insert, w.update, w.remove, w.up, w.down, w.goTo, w.clear}) ShowButton(b, !files);
    ShowButton(w.openFile, files);
    ShowButton(w.back, files);
    w.list->Reset();
    w.list->scroll = 0;
    w.rowsRevision = 0;  // the node rows are made again on the way back
    if (!files) return;
    FillFolderList(w.list, std::string(pxr::kPathFileExtension).c_str());
    FillFolderList(w.list, kTrackExtension);
    w.list->selected = w.list->rowCount > 0 ? 0 : -1;
}

// The file's name without its extension, ready to save under again.
void TakeName(const std::string& file) {
    const size_t dot = file.rfind('.');
    gPathWindow.name->SetText(file.substr(0, dot).c_str());
}

// "Opened x, skipped line 7: ... (and 3 more)".
std::string Opened(const std::string& file, const std::vector<std::string>& notes) {
    std::string text = "Opened " + file;
    if (notes.empty()) return text;
    text += "; " + notes.front();
    if (notes.size() > 1) text += " (and " + std::to_string(notes.size() - 1) + " more)";
    return text;
}

void OpenPathFile(const std::string& file, const std::string& bytes) {
    pxr::PathFileRead read = pxr::ReadPathFile(bytes);
    if (!read.ok) {
        gPath.message = "Not opened: " + file + ": " + read.error;
        return;
    }
    ReplacePath(std::move(read.path));
    gPath.message = Opened(file, read.notes);
    TakeName(file);
}

// Any track, seen from where the camera is now: as the load window would play it.
void OpenTrackFile(const std::string& file, const std::string& bytes) {
    const pxr::ParsedFile parsed = pxr::Parse(bytes);
    if (!parsed.layoutErrors.empty() || parsed.completeTracks == 0 || parsed.file.tracks.empty()) {
        gPath.message = "Not opened: " + file + " is not an animation file";
        return;
    }
    const pxr::Track& track = parsed.file.tracks.front();
    pxr::CameraPath path = pxr::PathFromTrack(track, gCamera.matrix, gSettings.Zoom);
    path.name = track.name;
    ReplacePath(std::move(path));
    gPath.message = "Opened " + file + " as a path of its first track, seen from the camera";
    TakeName(file);
}

void OpenSelected() {
    const GUIList* list = gPathWindow.list;
    if (list->selected < 0 || list->selected >= list->rowCount) return;
    const std::string file = list->rows[list->selected];
    std::string path, bytes;
    if (!AnimationFolderPath(file, path) || !ReadFileWhole(path, bytes)) {
        gPath.message = "Could not read " + file;
    } else if (EndsWith(file, pxr::kPathFileExtension)) {
        OpenPathFile(file, bytes);
    } else {
        OpenTrackFile(file, bytes);
    }
    ShowFiles(false);
}

}  // namespace

void ShowFileWidgets() {
    PathWindow& w = gPathWindow;
    if (!w.offeredName) {
        OfferFreeName();
        w.offeredName = true;
    }
}

void ApplyFileWidgets() {
    PathWindow& w = gPathWindow;
    // Another name being typed, or another path, takes the question back.
    if (w.replaceAsked && (w.name->focused || w.askedRevision != gPath.revision)) AskToReplace(false);
    if (w.save->clicked) Save();
    if (w.open->clicked) ShowFiles(!w.filesShown);
    if (w.openFile->clicked) OpenSelected();
    if (w.back->clicked) ShowFiles(false);
}
