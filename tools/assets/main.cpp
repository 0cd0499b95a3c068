// pelorix-assets: writes the game files we ship into a game-directory tree
// (MODELS/pelorix.txd, DATA/FONTS/px_font.DAT and .TXD, the CLEO folders),
// the simulated host's own standard font, and the logo BMP the plug-in embeds.
//
//   pelorix-assets --game-dir DIR --host-dir DIR --logo FILE --font TTF --host-font TTF
//
// Each of --game-dir, --host-dir and --logo is optional; what is named is written.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFontName = "px_font";
constexpr int kFontTextureSize = 512;
constexpr int kHostFontTextureSize = 512;

// Writes through a temporary file beside the target, so that a build stopped
// half-way never leaves a damaged file behind.
bool WriteFile(const fs::path& path, const void* data, size_t size) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            std::fprintf(stderr, "pelorix-assets: cannot write %s\n", temporary.c_str());
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) std::fprintf(stderr, "pelorix-assets: cannot write %s: %s\n", path.c_str(), ec.message().c_str());
    return !ec;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    return WriteFile(path, bytes.data(), bytes.size());
}

bool Fail(const std::string& error) {
    std::fprintf(stderr, "pelorix-assets: %s\n", error.c_str());
    return false;
}

bool WriteGameTree(const fs::path& dir, const std::string& fontFile) {
    std::error_code ec;
    fs::create_directories(dir / "CLEO" / "Pelorix", ec);
    if (ec) return Fail("cannot create " + (dir / "CLEO" / "Pelorix").string() + ": " + ec.message());
    if (!WriteBytes(dir / "MODELS" / "pelorix.txd", assets::WriteTxd(assets::DrawGuiTextures()))) return false;
    assets::Font font;
    std::string error;
    if (!assets::RenderFont(fontFile, kFontTextureSize, "font", font, error)) return Fail(error);
    const std::string metrics = assets::FontMetricsText(font, kFontName);
    const fs::path fonts = dir / "DATA" / "FONTS";
    return WriteFile(fonts / (std::string(kFontName) + ".DAT"), metrics.data(), metrics.size()) &&
           WriteBytes(fonts / (std::string(kFontName) + ".TXD"), assets::WriteTxd({font.texture, font.high}));
}

// The simulated host's standard font: its "fonts" dictionary with "font1", and
// the 210-byte width table it keeps in memory.
bool WriteHostFiles(const fs::path& dir, const std::string& fontFile) {
    assets::Font font;
    std::string error;
    if (!assets::RenderFont(fontFile, kHostFontTextureSize, "font1", font, error)) return Fail(error);
    return WriteBytes(dir / "MODELS" / "fonts.txd", assets::WriteTxd({font.texture})) &&
           WriteFile(dir / "DATA" / "FONTS" / "font_widths.bin", font.metrics.data(), font.metrics.size());
}

bool WriteLogo(const fs::path& path, const std::string& fontFile) {
    std::vector<uint8_t> bmp;
    std::string error;
    if (!assets::DrawLogoBmp(fontFile, bmp, error)) return Fail(error);
    return WriteBytes(path, bmp);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the game files Pelorix ships: texture dictionaries, the font and the logo"};
    std::string gameDir, hostDir, logo;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string hostFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    app.add_option("--game-dir", gameDir, "game-directory tree to write (MODELS, DATA/FONTS, CLEO)");
    app.add_option("--host-dir", hostDir, "where the simulated host's standard font goes");
    app.add_option("--logo", logo, "the logo BMP to write");
    app.add_option("--font", font, "TrueType font of px_font and the logo")->check(CLI::ExistingFile);
    app.add_option("--host-font", hostFont, "TrueType font of the host's standard font")->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);
    if (gameDir.empty() && hostDir.empty() && logo.empty()) {
        std::fprintf(stderr, "pelorix-assets: nothing to write (give --game-dir, --host-dir or --logo)\n");
        return 2;
    }
    const bool ok = (gameDir.empty() || WriteGameTree(gameDir, font)) &&
                    (hostDir.empty() || WriteHostFiles(hostDir, hostFont)) && (logo.empty() || WriteLogo(logo, font));
    return ok ? 0 : 1;
}
