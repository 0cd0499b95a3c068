// Texture dictionaries: what pelorix-assets writes, the simulated host reads
// back pixel for pixel; DXT blocks decode to the colours S3TC defines; damaged
// files load nothing and do not crash the host.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <array>
#include <cctype>
#include <initializer_list>
#include <set>

#include "assets.h"
#include "hostsim/hostsim.h"
#include "hostsim/texture_files.h"
#include "put_bytes.h"
#include "scene.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Hand-made streams
// ---------------------------------------------------------------------------

Bytes Chunk(uint32_t type, const Bytes& payload, uint32_t sizeAdjust = 0) {
    // Header of three little-endian words, 12 bytes, then the payload. The size word counts the
    // payload alone, so a finished chunk can be nested in another as it is.
    Bytes b;
    Put32(b, type);
    Put32(b, static_cast<uint32_t>(payload.size()) + sizeAdjust);
    Put32(b, 0x1803FFFF);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The defaults describe a texture the reader accepts: 2 x 2 pixels of 4 bytes, hence 16 bytes of
// 0x80. The tests change only the fields they are about, so a refusal can be put down to those.
struct Native {
    std::string name = "tex";
    uint32_t platform = 9, rasterFormat = 0x0500, d3dFormat = 21;
    uint32_t width = 2, height = 2, levels = 1;
    Bytes pixels = Bytes(16, 0x80);
    int64_t byteCount = -1;  // -1: the pixels' size
};

// The first character goes in the lowest byte, so Put32 writes the four in reading order: DXT1
// lands in the file as 0x44 0x58 0x54 0x31.
uint32_t FourCc(const char* s) { return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24; }

// The struct payload is 88 bytes of fields, a 4-byte count and the pixels, at the same offsets
// that WriterLaysOutTheStreamAsTheFormatSays checks in the real writer's output. Change one and
// the other has to follow.
Bytes NativeChunk(const Native& n) {
    Bytes s;
    Put32(s, n.platform);
    Put32(s, 0x1102);
    char name[32] = {};
    // Copying at most 31 characters into a zeroed array keeps the last byte zero, so the name
    // field is terminated even for a long name.
    std::strncpy(name, n.name.c_str(), 31);
    s.insert(s.end(), name, name + 32);
    s.insert(s.end(), 32, 0);
    Put32(s, n.rasterFormat);
    Put32(s, n.d3dFormat);
    // Width and height take 16 bits each, low byte first, so 65535 is the largest size a test can
    // ask for.
    s.push_back(static_cast<uint8_t>(n.width));
    s.push_back(static_cast<uint8_t>(n.width >> 8));
    s.push_back(static_cast<uint8_t>(n.height));
    s.push_back(static_cast<uint8_t>(n.height >> 8));
    s.insert(s.end(), {32, static_cast<uint8_t>(n.levels), 4, 1});
    // A byteCount of zero or more replaces the true size, which lets a test declare more data than
    // follows.
    Put32(s, n.byteCount < 0 ? static_cast<uint32_t>(n.pixels.size()) : static_cast<uint32_t>(n.byteCount));
    s.insert(s.end(), n.pixels.begin(), n.pixels.end());
    Bytes body = Chunk(0x01, s);
    // An empty extension chunk of 12 bytes closes each native; with the default pixels the whole
    // native chunk comes to 12 + 120 + 12 = 144 bytes.
    const Bytes ext = Chunk(0x03, {});
    body.insert(body.end(), ext.begin(), ext.end());
    return Chunk(0x15, body);
}

// A negative count means the real number of natives; any other value is written as given, so the
// header can promise textures that do not follow. It is stored in one byte, which limits it to
// 255.
Bytes Dictionary(std::initializer_list<Native> natives, int count = -1) {
    Bytes header = {static_cast<uint8_t>(count < 0 ? natives.size() : count), 0, 2, 0};
    Bytes body = Chunk(0x01, header);
    for (const Native& n : natives) {
        const Bytes c = NativeChunk(n);
        body.insert(body.end(), c.begin(), c.end());
    }
    const Bytes ext = Chunk(0x03, {});
    body.insert(body.end(), ext.begin(), ext.end());
    return Chunk(0x16, body);
}

hostsim::TxdContents Read(const Bytes& b) { return hostsim::ReadTxd(b.data(), b.size()); }

// ---------------------------------------------------------------------------
// Round trip
// ---------------------------------------------------------------------------

TEST(TxdRoundTrip, EveryTextureWeWriteReadsBackPixelForPixel) {
    std::vector<assets::Texture> textures = assets::DrawGuiTextures();
    assets::Font font;
    std::string error;
    // The test reads a system font at a fixed path, so it fails on a machine without that file,
    // and the error text then tells why.
    ASSERT_TRUE(assets::RenderFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 512, "font", font, error))
        << error;
    textures.push_back(font.texture);
    textures.push_back(font.high);

    const Bytes file = assets::WriteTxd(textures);
    const hostsim::TxdContents read = Read(file);
    EXPECT_TRUE(read.problems.empty());
    // Must be an ASSERT: the loop below indexes both lists with the same i.
    ASSERT_EQ(read.textures.size(), textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        SCOPED_TRACE(textures[i].name);
        EXPECT_EQ(read.textures[i].name, textures[i].name);
        EXPECT_EQ(read.textures[i].pixels.width, textures[i].width);
        EXPECT_EQ(read.textures[i].pixels.height, textures[i].height);
        // Comparing inside EXPECT_TRUE keeps the pixel bytes out of a failure message; the trace
        // names the texture instead.
        EXPECT_TRUE(read.textures[i].pixels.rgba == textures[i].rgba);
    }
}

// The writer's byte layout, against the format by hand: chunk headers, the
// texture's header fields, and pixels stored blue, green, red, alpha.
TEST(TxdRoundTrip, WriterLaysOutTheStreamAsTheFormatSays) {
    const Bytes file = assets::WriteTxd({{"Ab", 1, 1, {0x11, 0x22, 0x33, 0x44}}});
    // The top byte is widened to uint32_t before its shift, since a byte of 0x80 or more shifted
    // by 24 as an int would not fit. The middle bytes fit in an int either way.
    auto at32 = [&](size_t i) { return uint32_t{file[i]} | file[i + 1] << 8 | file[i + 2] << 16 | uint32_t{file[i + 3]} << 24; };
    // 172 bytes in all. The 16 is the dictionary's struct chunk, 12 of header and 4 of payload;
    // the 88 are the texture's fields; the 8 are the byte count and one pixel.
    ASSERT_EQ(file.size(), 12u + 16 + 12 + 12 + 88 + 8 + 12 + 12);  // dict, struct, native, struct, ext, ext
    EXPECT_EQ(at32(0), 0x16u);
    EXPECT_EQ(at32(4), file.size() - 12);
    EXPECT_EQ(at32(8), 0x1803FFFFu);
    EXPECT_EQ(at32(24), 1u | 2u << 16);  // one texture, device 2
    // The native chunk starts at 28, after the dictionary's 12-byte header and its 16-byte struct
    // chunk. Two more headers, the native's and its struct's, bring the payload to 52.
    EXPECT_EQ(at32(28), 0x15u);
    const size_t s = 52;  // the texture's struct payload
    EXPECT_EQ(at32(s), 9u);
    EXPECT_EQ(at32(s + 4), 0x1102u);  // linear, wrap, wrap
    // Building the string from a pointer stops at the first zero, so this also checks that the
    // name is terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[s + 8])), "Ab");
    EXPECT_EQ(at32(s + 72), 0x0500u);
    EXPECT_EQ(at32(s + 76), 21u);
    EXPECT_EQ(file[s + 80], 1);                                   // width
    EXPECT_EQ(file[s + 84], 32);                                  // depth
    EXPECT_EQ(file[s + 85], 1);                                   // levels
    EXPECT_EQ(file[s + 86], 4);                                   // raster type
    EXPECT_EQ(file[s + 87], 1);                                   // has alpha
    EXPECT_EQ(at32(s + 88), 4u);                                  // byte count
    EXPECT_EQ(at32(s + 92), 0x44112233u);                         // b g r a in memory
}

// The files the build wrote, through the host's own operations.
TEST(TxdRoundTrip, GameTreeHoldsTheAtlasAndAllNamedTextures) {
    hostsim::NewHost();
    HostTxd* txd = scene::LoadTxd("Pelorix", std::string(PX_GAME_TREE) + "/MODELS/pelorix.txd");
    const std::vector<assets::Texture> drawn = assets::DrawGuiTextures();
    ASSERT_EQ(drawn.size(), 11u);
    for (const assets::Texture& t : drawn) {
        SCOPED_TRACE(t.name);
        std::string upper = t.name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const HostTexture* found = scene::Find(txd, t.name.c_str());
        // Equality alone would also hold if both lookups gave null, so the pixels are checked
        // next. That check is an ASSERT because memcmp reads through the pointer.
        EXPECT_EQ(scene::Find(txd, upper.c_str()), found);  // names match in any case
        const hostsim::TextureView view = hostsim::ViewTexture(found);
        ASSERT_NE(view.rgba, nullptr);
        EXPECT_EQ(view.width, t.width);
        EXPECT_EQ(view.height, t.height);
        EXPECT_EQ(std::memcmp(view.rgba, t.rgba.data(), t.rgba.size()), 0);
    }
    // The loop above takes its names from the drawing code, so a rename there would pass unnoticed
    // once the tree is rebuilt. This list pins the spellings, and the lookup of
    // list_horizontal_borders below confirms that the name with z is not present.
    const std::set<std::string> names = {"gui", "window_up_bar", "window_down_bar", "window_side_bar", "list_corners",
                                         "list_horisontal_borders", "list_vertical_borders", "scroll_buttons",
                                         "scroller", "check_true", "check_false"};
    for (const std::string& name : names) EXPECT_NE(scene::Find(txd, name.c_str()), nullptr) << name;
    EXPECT_EQ(hostsim::ViewTexture(scene::Find(txd, "gui")).width, 1024);
    EXPECT_EQ(scene::Find(txd, "list_horizontal_borders"), nullptr);
    // A mere prefix of an existing name must not match.
    EXPECT_EQ(scene::Find(txd, "gu"), nullptr);

    HostTxd* fontTxd = scene::LoadTxd("px_font", std::string(PX_GAME_TREE) + "/DATA/FONTS/px_font.TXD");
    EXPECT_NE(scene::Find(fontTxd, "font"), nullptr);
    // Windows-1252's 0xE0..0xFF: two rows of cells of the grid's size.
    const hostsim::TextureView high = hostsim::ViewTexture(scene::Find(fontTxd, "font_high"));
    EXPECT_EQ(high.width, 512);
    EXPECT_EQ(high.height, 128);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(PX_GAME_TREE) + "/DATA/FONTS/px_font.DAT"));
    EXPECT_TRUE(std::filesystem::is_directory(std::string(PX_GAME_TREE) + "/CLEO/Pelorix"));
}

// Where the widgets cut the atlas, there is something to see, and the button's
// middle is the same in every column so that it stretches.
TEST(GuiAtlas, PiecesLieWhereTheWidgetsCutThem) {
    // Relies on the atlas being the first texture drawn; the name check guards that order before
    // any pixel is read.
    const assets::Texture atlas = assets::DrawGuiTextures().front();
    ASSERT_EQ(atlas.name, "gui");
    // Rows are 1024 pixels of 4 bytes with alpha last, so (134, 53) reads byte (53 * 1024 + 134) *
    // 4 + 3 = 217627.
    auto alpha = [&](int x, int y) { return atlas.rgba[(static_cast<size_t>(y) * 1024 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(134, 53), 255);   // button middle
    EXPECT_EQ(alpha(21, 53), 255);    // left cap
    EXPECT_EQ(alpha(247, 53), 255);   // right cap
    EXPECT_EQ(alpha(0, 0), 0);        // rounded corner
    EXPECT_EQ(alpha(254, 555), 255);  // text field box
    EXPECT_EQ(alpha(275, 619), 255);  // slider track
    EXPECT_EQ(alpha(550, 614), 255);
    EXPECT_EQ(alpha(964, 964), 255);  // the cursor's tip, the hot spot
    EXPECT_EQ(alpha(1020, 963), 0);
    EXPECT_EQ(alpha(600, 300), 0);    // unused
    // Each of the columns 42 to 225 is compared with column 134 in the same row. Rows may differ
    // from one another, so a vertical gradient passes, but any change along a row would smear when
    // the middle is stretched.
    for (int x = 42; x < 226; ++x)
        for (int y = 0; y < 106; ++y)
            ASSERT_EQ(std::memcmp(&atlas.rgba[(y * 1024 + x) * 4], &atlas.rgba[(y * 1024 + 134) * 4], 4), 0)
                << x << ", " << y;
}

// ---------------------------------------------------------------------------
// DXT
// ---------------------------------------------------------------------------

// Colour block: red (0xF800) and blue (0x001F); indices 0, 1, 2, 3 for the
// first four pixels, 0 for the others.
const Bytes kRedBlueBlock = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};

// Takes the first 16 bytes of the output, so it needs at least four pixels, and they are the top
// row only when the picture is at least 4 wide.
std::vector<std::array<int, 4>> FirstFour(const hostsim::Pixels& p) {
    std::vector<std::array<int, 4>> out;
    for (int i = 0; i < 4; ++i) out.push_back({p.rgba[i * 4], p.rgba[i * 4 + 1], p.rgba[i * 4 + 2], p.rgba[i * 4 + 3]});
    return out;
}

TEST(Dxt, Dxt1FourColourAndThreeColourBlocks) {
    hostsim::Pixels p;
    // The index byte 0xE4 is 11 10 01 00 in binary, read from the low bits up, which gives indices
    // 0, 1, 2, 3. As 0xF800 is above 0x001F the block has four opaque colours; red in c2 is 2 *
    // 255 / 3 = 170 and blue is 255 / 3 = 85.
    ASSERT_TRUE(hostsim::DecodeDxt("DXT1", 4, 4, kRedBlueBlock.data(), 8, p));
    // c2 = (2 c0 + c1) / 3, c3 = (c0 + 2 c1) / 3
    EXPECT_EQ(FirstFour(p), (std::vector<std::array<int, 4>>{
                                {255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}));
    EXPECT_EQ(p.rgba[15 * 4], 255);  // last pixel: index 0, red

    // First colour not above the second: c2 the mean, c3 transparent black.
    const Bytes swapped = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
    // The same two colours in the other order switch the block to three colours. The mean of 255
    // and 0 is expected rounded down, 127 and not 128.
    ASSERT_TRUE(hostsim::DecodeDxt("DXT1", 4, 4, swapped.data(), 8, p));
    EXPECT_EQ(FirstFour(p), (std::vector<std::array<int, 4>>{
                                {0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}));
    // Equal colours count as "not above": index 3 is still transparent.
    const Bytes equal = {0x00, 0xF8, 0x00, 0xF8, 0xC0, 0x00, 0x00, 0x00};
    // 0xC0 gives index 3 to the fourth pixel alone. A decoder that compared with >= instead of >
    // would take the four-colour path and return opaque red here.
    ASSERT_TRUE(hostsim::DecodeDxt("DXT1", 4, 4, equal.data(), 8, p));
    EXPECT_EQ(FirstFour(p)[3], (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Dxt, Dxt3ExplicitAndDxt5InterpolatedAlpha) {
    hostsim::Pixels p;
    Bytes dxt3 = {0xF0, 0x7A, 0, 0, 0, 0, 0, 0};  // alphas 0, 15, 10, 7 (x 17)
    dxt3.insert(dxt3.end(), kRedBlueBlock.begin(), kRedBlueBlock.end());
    // A DXT3 block is 16 bytes, alpha first and colour second. Alpha nibbles are read low half
    // first: 0xF0 gives 0 then 15, and 0x7A gives 10 then 7, which times 17 are 0, 255, 170 and
    // 119.
    ASSERT_TRUE(hostsim::DecodeDxt("DXT3", 4, 4, dxt3.data(), dxt3.size(), p));
    EXPECT_EQ(FirstFour(p), (std::vector<std::array<int, 4>>{
                                {255, 0, 0, 0}, {0, 0, 255, 255}, {170, 0, 85, 170}, {85, 0, 170, 119}}));

    // a0 255 > a1 0: eight steps; indices 0, 1, 2, 7 -> 255, 0, 6/7 of 255, 1/7 of 255.
    Bytes dxt5 = {255, 0, 0x88, 0x0E, 0, 0, 0, 0};
    // Alpha indices are 3 bits each, packed from the low end across byte borders: 0x88, 0x0E form
    // 0x0E88, whose lowest twelve bits read 0, 1, 2, 7. The results are rounded down: 6 * 255 / 7
    // is 218 and 255 / 7 is 36.
    dxt5.insert(dxt5.end(), kRedBlueBlock.begin(), kRedBlueBlock.end());
    ASSERT_TRUE(hostsim::DecodeDxt("DXT5", 4, 4, dxt5.data(), dxt5.size(), p));
    EXPECT_EQ(p.rgba[3], 255);
    EXPECT_EQ(p.rgba[7], 0);
    EXPECT_EQ(p.rgba[11], 218);
    EXPECT_EQ(p.rgba[15], 36);
    // a0 0 <= a1 255: six steps, then 0 and 255; indices 2, 6, 7 -> 51, 0, 255.
    Bytes dxt5b = {0, 255, 0x82, 0x0F, 0, 0, 0, 0};  // indices 2, 0, 6, 7
    dxt5b.insert(dxt5b.end(), kRedBlueBlock.begin(), kRedBlueBlock.end());
    // With a0 not above a1, index 2 is one fifth of the way from 0 to 255, so 51, while 6 and 7
    // stand for fixed 0 and 255. The second pixel's 0 comes from a0 itself, the third's from index
    // 6.
    ASSERT_TRUE(hostsim::DecodeDxt("DXT5", 4, 4, dxt5b.data(), dxt5b.size(), p));
    EXPECT_EQ(p.rgba[3], 51);
    EXPECT_EQ(p.rgba[7], 0);
    EXPECT_EQ(p.rgba[11], 0);
    EXPECT_EQ(p.rgba[15], 255);
}

TEST(Dxt, SmallTexturesUseOneBlockAndShortDataIsRefused) {
    hostsim::Pixels p;
    // A 2 x 2 picture still takes a whole 4 x 4 block, of which only the top left corner is kept.
    // Pixel (0, 1) is the block's fifth index; a decoder that packed rows by the picture's width
    // would use the third and give red 170.
    ASSERT_TRUE(hostsim::DecodeDxt("DXT1", 2, 2, kRedBlueBlock.data(), 8, p));
    ASSERT_EQ(p.rgba.size(), 16u);
    EXPECT_EQ(p.rgba[4 + 2], 255);  // pixel (1, 0): blue
    EXPECT_EQ(p.rgba[8 + 0], 255);  // pixel (0, 1): index 0, red (the block's row width stays 4)
    // 8 x 4 pixels need two DXT1 blocks, 16 bytes, and only 8 are offered.
    EXPECT_FALSE(hostsim::DecodeDxt("DXT1", 8, 4, kRedBlueBlock.data(), 8, p));
    EXPECT_FALSE(hostsim::DecodeDxt("DXT2", 4, 4, kRedBlueBlock.data(), 8, p));
}

TEST(Dxt, CompressedTexturesLoadThroughTheDictionary) {
    Native n;
    n.name = "Compressed";
    // The compressed format is told by this field alone; rasterFormat keeps its default. The byte
    // count follows the pixels and becomes 8, one block.
    n.d3dFormat = FourCc("DXT1");
    n.width = n.height = 4;
    n.pixels = kRedBlueBlock;
    const hostsim::TxdContents read = Read(Dictionary({n}));
    ASSERT_EQ(read.textures.size(), 1u);
    EXPECT_EQ(read.textures[0].pixels.rgba[4 + 2], 255);
}

// ---------------------------------------------------------------------------
// Damage
// ---------------------------------------------------------------------------

TEST(TxdDamage, EveryCutShortFileLoadsNothing) {
    Native a, b;
    b.name = "second";
    const Bytes file = Dictionary({a, b});
    // The whole file has to load first, or the empty results below would prove nothing.
    ASSERT_EQ(Read(file).textures.size(), 2u);
    // Loading is all or nothing: even a cut in the last 12 bytes, the closing extension, which
    // leaves both textures complete, must yield none. The dictionary's own size then runs past the
    // end of the data.
    for (size_t length = 0; length < file.size(); ++length) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_TRUE(Read(cut).textures.empty()) << "cut at " << length;
    }
}

TEST(TxdDamage, WrongSizesAndAbsurdFieldsLoadNothing) {
    Native huge;
    // 65535 x 65535 x 4 bytes is over 17 thousand million, more than 32 bits hold, while only 16
    // bytes of pixels follow.
    huge.width = huge.height = 65535;
    Native zero;
    zero.width = 0;
    Native shortPixels;
    shortPixels.pixels.resize(15);  // 2 x 2 needs 16
    Native countBeyond;
    countBeyond.byteCount = 1 << 30;
    Native noLevels;
    noLevels.levels = 0;
    Native dxtShort;
    // Two by two blocks make 64 bytes, and the default 16 pixel bytes are only a quarter of that.
    dxtShort.d3dFormat = FourCc("DXT5");
    dxtShort.width = dxtShort.height = 8;  // four blocks of 16 bytes
    const Native good;

    Bytes nativeTooBig = Dictionary({good});
    // The native chunk starts at 12 + 16, and its size word 4 bytes later. Offset 5 is that word's
    // second byte, so adding one raises the size by 256, from 132 to 388, in a file of 184 bytes.
    nativeTooBig[12 + 16 + 5] += 1;  // the texture native's size runs past the dictionary
    Bytes dictionaryTooBig = Dictionary({good});
    // Again the second byte of a size word, here the outermost: 172 becomes 428.
    dictionaryTooBig[5] += 1;

    // Several cases pair the bad texture with a good one, before or after it, to show that a
    // single damaged texture empties the whole result.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"absurd size", Dictionary({good, huge})},
        {"zero width", Dictionary({zero, good})},
        {"pixels short", Dictionary({good, shortPixels})},
        {"byte count beyond the end", Dictionary({countBeyond})},
        {"no levels", Dictionary({noLevels})},
        {"DXT data short", Dictionary({dxtShort})},
        {"more textures counted than present", Dictionary({good}, 3)},
        {"texture chunk larger than its parent", nativeTooBig},
        {"dictionary larger than the file", dictionaryTooBig},
        {"not a dictionary", Chunk(0x15, Bytes(40, 0))},
        {"empty", {}},
    };
    for (const auto& [what, file] : cases) {
        const hostsim::TxdContents read = Read(file);
        EXPECT_TRUE(read.textures.empty()) << what;
        // Unlike the cut files above, each case here must also report a problem, even the empty
        // input of zero bytes.
        EXPECT_FALSE(read.problems.empty()) << what;
    }
}

// These textures are intact, only of kinds the reader does not support, so it drops them one by
// one and still reaches the good one at the end. Damage, by contrast, discards the whole file.
TEST(TxdDamage, UnsupportedFormatsAreLeftOutAndNamed) {
    Native palette;
    palette.name = "paletted";
    palette.rasterFormat = 0x2500;
    Native otherPlatform;
    otherPlatform.name = "d3d8";
    otherPlatform.platform = 8;
    Native odd;
    odd.name = "r5g6b5";
    odd.rasterFormat = 0x0200;
    odd.d3dFormat = 23;
    Native good;
    good.name = "kept";
    const hostsim::TxdContents read = Read(Dictionary({palette, otherPlatform, odd, good}));
    ASSERT_EQ(read.textures.size(), 1u);
    EXPECT_EQ(read.textures[0].name, "kept");
    // Problems are expected in file order, one for each texture left out; the ASSERT protects the
    // three indexed reads that follow.
    ASSERT_EQ(read.problems.size(), 3u);
    EXPECT_NE(read.problems[0].find("paletted"), std::string::npos);
    EXPECT_NE(read.problems[1].find("Direct3D 9"), std::string::npos);
    EXPECT_NE(read.problems[2].find("unsupported format"), std::string::npos);
}

// Through the host: a damaged or missing file gives a dictionary without
// textures, says why on stderr, and the host carries on.
TEST(TxdDamage, HostSaysWhyAndFindsNothing) {
    hostsim::NewHost();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "px_damaged.txd";
    Bytes file = Dictionary({Native{}});
    // The last 20 bytes are the dictionary's closing extension and 8 bytes of the texture's own,
    // so the pixels are all still there and only the chunk sizes betray the cut.
    file.resize(file.size() - 20);
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the host opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    ::testing::internal::CaptureStderr();
    // Both loads have to happen while stderr is captured, and the file may be removed only after
    // them.
    HostTxd* damaged = scene::LoadTxd("damaged", path.string());
    HostTxd* missing = scene::LoadTxd("missing", "MODELS\\no_such_file.txd");
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::filesystem::remove(path);
    // tex is the name Native has by default, so this lookup would succeed had the texture been
    // loaded.
    EXPECT_EQ(scene::Find(damaged, "tex"), nullptr);
    EXPECT_EQ(scene::Find(missing, "tex"), nullptr);
    EXPECT_NE(said.find("px_damaged.txd"), std::string::npos) << said;
    // The path was given with a backslash, and the message must show it with a forward slash.
    EXPECT_NE(said.find("MODELS/no_such_file.txd"), std::string::npos) << said;
}

}  // namespace
