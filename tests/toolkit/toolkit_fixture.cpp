/*
 * Builds the simulated surroundings of a toolkit test and puts back what it replaced. A test's
 * frame code travels through a file-level variable: RunFrame stores it, the hook registered in
 * SetUp calls it during the simulated frame, and RunFrame clears it again. The folder and texture
 * helpers swap process-wide state in their constructors and restore it in their destructors, so
 * they work by scope.
 */
#include "toolkit_fixture.h"

#include <stdlib.h>

#include <fstream>

#include "toolkit/core/game_directory.h"

namespace fs = std::filesystem;

namespace {

std::function<void()> gFrameBody;
std::vector<std::string> gTextureNames;

void FrameCallback() {
    // Frames run outside RunFrame find no body and queue nothing from here.
    if (gFrameBody) gFrameBody();
}

}  // namespace

FontFolder::FontFolder() : previous_(fs::current_path()) {
    // mkdtemp overwrites the six X in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "brisel-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    fs::create_directories(path_ / "DATA" / "FONTS");
    fs::current_path(path_);
    // Comes after the directory change, here and in the destructor, so that the toolkit follows
    // the current directory.
    TakeGameDirectory();
}

FontFolder::~FontFolder() {
    std::error_code ignored;
    // Leave the folder before deleting it; the error code keeps the destructor from throwing.
    fs::current_path(previous_, ignored);
    TakeGameDirectory();
    fs::remove_all(path_, ignored);
}

void FontFolder::WriteMetrics(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / "DATA" / "FONTS" / (name + ".DAT"), std::ios::binary) << text;
}

void ToolkitTest::SetUp() {
    hostsim::HostConfig config;
    // At 1024 by 1024 one layout unit is one pixel.
    config.screenWidth = 1024;
    config.screenHeight = 1024;
    config.worldMoves = false;
    hostsim::NewHost(config);
    gFrameBody = nullptr;
    AddHook(1, FrameCallback);
}

void ToolkitTest::TearDown() { gFrameBody = nullptr; }

void ToolkitTest::SetScreen(int width, int height) {
    *hostsim::Table().HostScreenWidth = width;
    *hostsim::Table().HostScreenHeight = height;
}

const std::vector<DrawCommand>& ToolkitTest::RunFrame(const std::function<void()>& body) {
    gFrameBody = body;
    hostsim::Frame(16);
    gFrameBody = nullptr;
    return hostsim::LastFrameCommands();
}

std::vector<DrawCommand> ToolkitTest::Queued() const {
    const DrawQueueRoot& root = *hostsim::Table().DrawQueue;
    const DrawCommand* commands = root.commands.As<DrawCommand>();
    return {commands, commands + root.count};
}

TextureNames::TextureNames(std::vector<std::string> names) : real_(hostsim::Table().HostTextureFind) {
    gTextureNames = std::move(names);
    // A lambda without captures fits the table's plain function pointer, hence the file-level name
    // list.
    const_cast<HostTable&>(hostsim::Table()).HostTextureFind = [](HostTxd*, const char* name) { return Of(name); };
}

TextureNames::~TextureNames() {
    const_cast<HostTable&>(hostsim::Table()).HostTextureFind = real_;
    gTextureNames.clear();
}

HostTexture* TextureNames::Of(const std::string& name) {
    // Made-up addresses for comparing, never for reading: the first name gives 0x100, the third
    // 0x300.
    for (size_t i = 0; i < gTextureNames.size(); ++i)
        if (gTextureNames[i] == name) return reinterpret_cast<HostTexture*>(uintptr_t{0x100} * (i + 1));
    return nullptr;
}

GUIFont MakeFont(int width, int spaceWidth, HostTexture* texture) {
    GUIFont font{};
    font.texture = texture;
    // Narrowed to a signed byte, so 200 would become -56.
    for (auto& w : font.metrics.widths) w = static_cast<int8_t>(width);
    font.metrics.spaceWidth = static_cast<int8_t>(spaceWidth);
    return font;
}

std::vector<int> Colour(const DrawVertex& v) { return {v.r, v.g, v.b, v.a}; }
