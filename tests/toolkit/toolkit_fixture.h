// A fresh simulated host for every toolkit test, frames that run a test's own
// per-frame code as the hook library's frame callback, and the DrawQueue read
// back.
#pragma once

#include <gtest/gtest.h>

#include <brisel/brisel.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hostsim/hostsim.h"

// A temporary game directory, the current directory and the toolkit's game
// directory while it lives.
class FontFolder {
public:
    FontFolder();
    ~FontFolder();
    const std::filesystem::path& Path() const { return path_; }
    // Writes DATA/FONTS/<name>.DAT with exactly this text.
    void WriteMetrics(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen size the host reports from now on.
    void SetScreen(int width, int height);

    // One host frame whose frame callback runs `body`; returns what it queued.
    const std::vector<DrawCommand>& RunFrame(const std::function<void()>& body);

    // What has been queued outside of frames since the last frame.
    std::vector<DrawCommand> Queued() const;
};

// While it lives, the host's texture lookup answers each of these names with
// an address of its own (null for any other name), whatever the dictionary:
// which texture a quad was queued with shows in the DrawQueue.
class TextureNames {
public:
    explicit TextureNames(std::vector<std::string> names);
    ~TextureNames();
    static HostTexture* Of(const std::string& name);

private:
    HostTextureFindFn real_;
};

// A font record with every width set to `width` and the space to `spaceWidth`.
GUIFont MakeFont(int width, int spaceWidth, HostTexture* texture = nullptr);

// The colour bytes of a vertex as r, g, b, a.
std::vector<int> Colour(const DrawVertex& v);
