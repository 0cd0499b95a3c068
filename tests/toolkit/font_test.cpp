// Loading fonts: the metrics reader, the host's standard font, font files and
// their dictionary slot.
#include <cstring>
#include <fstream>
#include <string>

#include "toolkit/core/game_directory.h"
#include "toolkit_fixture.h"

namespace {

class FontTest : public ToolkitTest {
protected:
    // The metrics of a .DAT file with this text, read into a zeroed block.
    GUIFontMetrics Read(const std::string& text) {
        folder_.WriteMetrics("test", text);
        GUIFontMetrics metrics{};
        ReadFontMetrics(&metrics, "\\DATA\\FONTS\\test.DAT");
        return metrics;
    }
    FontFolder folder_;
};

// A [PROP] block whose every row is `row`.
std::string PropBlock(const std::string& row) {
    std::string block = "[PROP]\n";
    for (int i = 0; i < 12; ++i) block += row + "\n";
    return block;
}

TEST_F(FontTest, PropRowsFillTheWidthsInCharacterOrder) {
    std::string text = "[PROP]\n10 11 12 13 14 15 16 17\n";
    for (int row = 1; row < 12; ++row) {
        for (int column = 0; column < 8; ++column) text += std::to_string(row * 8 + column) + " ";
        text += "\n";
    }
    const GUIFontMetrics m = Read(text);
    EXPECT_EQ(m.widths[0], 10);
    EXPECT_EQ(m.widths['!' - 0x20], 11);
    EXPECT_EQ(m.widths['\'' - 0x20], 17);
    EXPECT_EQ(m.widths[95], 95);  // 0x7F, the last the file sets
    EXPECT_EQ(m.widths[96], 0);
    GUIFont font{nullptr, m, nullptr, {}};
    EXPECT_EQ(GetTextWidth(&font, "!!"), 22);
}

TEST_F(FontTest, SpaceAndFixedWidthEntries) {
    const GUIFontMetrics m = Read("[REPLACEMENT_SPACE_CHAR]\n7\n[UNPROP]\n20\n");
    EXPECT_EQ(m.spaceWidth, 7);
    EXPECT_EQ(m.fixedWidth, 20);
    EXPECT_EQ(m.widths[0], 0);
}

TEST_F(FontTest, ValuesKeepTheirLowEightBitsAsSignedBytes) {
    const GUIFontMetrics m = Read(PropBlock("200 255 256 300 -1 127 128 0") + "[REPLACEMENT_SPACE_CHAR]\n200\n");
    const int expected[8] = {-56, -1, 0, 44, -1, 127, -128, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.widths[88 + i], expected[i]) << i;
    EXPECT_EQ(m.spaceWidth, -56);
}

struct LayoutCase {
    const char* what;
    std::string text;
    int width0, spaceWidth;
};

TEST_F(FontTest, CommentsBlanksAndLineEndings) {
    const LayoutCase cases[] = {
        {"a # line is a comment, even before [PROP]", "#[PROP]\n5 5 5 5 5 5 5 5\n", 0, 0},
        {"blanks before the keyword open the block", "  \t[PROP]\r\n6 0 0 0 0 0 0 0\r\n", 6, 0},
        {"CR LF ends lines like LF", "[PROP]\r\n9 1 1 1 1 1 1 1\r\n", 9, 0},
        {"blank lines between entries change nothing",
         "\n   \r\n[REPLACEMENT_SPACE_CHAR]\n4\n\n\t\n[UNPROP]\n3\n", 0, 4},
        {"a keyword must be the whole first word", "[PROP]x\n8 8 8 8 8 8 8 8\n[PROP] trailing words\n2\n", 2, 0},
        {"unknown entries are skipped", "[KERNING]\n1 2\n[REPLACEMENT_SPACE_CHAR]\n5\n", 0, 5},
        {"the last entry wins", PropBlock("1") + PropBlock("2") + "[REPLACEMENT_SPACE_CHAR]\n5\n"
                                    "[REPLACEMENT_SPACE_CHAR]\n6\n", 2, 6},
        {"the 12 lines after [PROP] are its rows whatever they hold",
         "[PROP]\n# not a comment here\n[REPLACEMENT_SPACE_CHAR]\n3\n", 0, 0},
        {"a file ending inside [PROP]", "[PROP]\n4 4\n", 4, 0},
        {"a file ending before the value", "[REPLACEMENT_SPACE_CHAR]\n", 0, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GUIFontMetrics m = Read(c.text);
        EXPECT_EQ(m.widths[0], c.width0);
        EXPECT_EQ(m.spaceWidth, c.spaceWidth);
    }
}

TEST_F(FontTest, ShortRowSetsOnlyTheWidthsItHas) {
    const GUIFontMetrics m = Read(PropBlock("9 9 9 9 9 9 9 9") + "[PROP]\n1 2\n3 4 x 5\n");
    EXPECT_EQ(m.widths[0], 1);
    EXPECT_EQ(m.widths[1], 2);
    EXPECT_EQ(m.widths[2], 9);  // from the first block
    EXPECT_EQ(m.widths[8], 3);
    EXPECT_EQ(m.widths[9], 4);
    EXPECT_EQ(m.widths[10], 9);  // the row stops at what does not scan
    EXPECT_EQ(m.widths[16], 9);  // rows the file no longer has
}

// [PROP_HIGH], our own entry: 16 rows of the widths of 0x80..0xFF. The first
// 14 rows go to the width table after [PROP]'s 96; the last two, 0xF0..0xFF,
// only LoadFont keeps, in the record's own widths.
TEST_F(FontTest, PropHighRowsFillTheWidthsOfTheUpperHalf) {
    std::string text = "[PROP_HIGH]\n";
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) text += std::to_string(row * 8 + column + 1) + " ";
        text += "\n";
    }
    text += PropBlock("7 7 7 7 7 7 7 7");
    const GUIFontMetrics m = Read(text);
    EXPECT_EQ(m.widths[95], 7);    // 0x7F, [PROP]'s
    EXPECT_EQ(m.widths[96], 1);    // 0x80
    EXPECT_EQ(m.widths[0xE9 - 0x20], 0x69 + 1);  // é
    EXPECT_EQ(m.widths[207], 112);  // 0xEF
    EXPECT_EQ(m.spaceWidth, 0) << "the table's end is not written past";

    GUIFont* font = LoadFont("test");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::memcmp(&font->metrics, &m, sizeof m), 0);
    EXPECT_EQ(font->highWidths[0], 113);   // 0xF0
    EXPECT_EQ(font->highWidths[15], -128);  // 0xFF: 128 as a signed byte
    UnloadFont(font);
}

TEST_F(FontTest, LineLongerThanOneReadIsTakenInPieces) {
    // 511 bytes of blanks are one read; the keyword after them starts a line of its own.
    const GUIFontMetrics m = Read(std::string(511, ' ') + "[UNPROP]\n12\n");
    EXPECT_EQ(m.fixedWidth, 12);
    // 510 blanks and the keyword are one line with the keyword as first word.
    const GUIFontMetrics joined = Read(std::string(510, ' ') + "[UNPROP]\n12\n");
    EXPECT_EQ(joined.fixedWidth, 0);  // its first piece ends in "[", the rest is "UNPROP]"
}

TEST_F(FontTest, OwnFontReadsItsMetricsAndRegistersItsDictionary) {
    folder_.WriteMetrics("px_font", PropBlock("20 21 22 23 24 25 26 27") + "[REPLACEMENT_SPACE_CHAR]\n9\n");
    const int slots = hostsim::TxdSlotCount();
    GUIFont* font = LoadFont("px_font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->metrics.widths[1], 21);
    EXPECT_EQ(font->metrics.spaceWidth, 9);
    EXPECT_EQ(font->metrics.widths[200], 0);  // beyond what a file sets
    EXPECT_NE(hostsim::Table().HostTxdFindSlot("px_font"), -1);
    EXPECT_EQ(hostsim::TxdSlotCount(), slots + 1);

    // A second record of the same font shares the slot.
    GUIFont* again = LoadFont("px_font");
    EXPECT_EQ(hostsim::TxdSlotCount(), slots + 1);
    EXPECT_EQ(again->metrics.widths[1], 21);
    UnloadFont(again);
    UnloadFont(font);
}

TEST_F(FontTest, FontWithoutFilesHasZeroWidthsAndNoTexture) {
    GUIFont* font = LoadFont("missing");
    ASSERT_NE(font, nullptr);
    const GUIFontMetrics zero{};
    EXPECT_EQ(std::memcmp(&font->metrics, &zero, sizeof zero), 0);
    EXPECT_EQ(font->texture, nullptr);
    EXPECT_EQ(DrawString("A", font, 100, 100, 20, 255, 255, 255, 255, 0), 1);  // queued, untextured
    EXPECT_EQ(Queued().size(), 1u);
    UnloadFont(font);
}

TEST_F(FontTest, StandardFontBorrowsTheHostsTableAndTexture) {
    const HostTable& host = hostsim::Table();
    const int slots = hostsim::TxdSlotCount();
    GUIFont* font = LoadFont("STANDARD");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::memcmp(&font->metrics, host.HostFontWidths, 210), 0);
    HostTexture* font1 = host.HostTextureFind(host.HostTxdGet(host.HostTxdFindSlot("fonts")), "font1");
    ASSERT_NE(font1, nullptr);
    EXPECT_EQ(font->texture, font1);
    EXPECT_EQ(hostsim::TxdSlotCount(), slots);  // the host's dictionary, not loaded again
    // A copy: the host's table may change without changing the font.
    hostsim::Table().HostFontWidths[1] = 99;
    EXPECT_NE(font->metrics.widths[1], 99);
    UnloadFont(font);
    // Case matters: "standard" is a font file name like any other.
    GUIFont* other = LoadFont("standard");
    EXPECT_NE(hostsim::Table().HostTxdFindSlot("standard"), -1);
    UnloadFont(other);
}

TEST(StandardFontTest, HostWithoutItsFontDictionaryGivesNoTexture) {
    hostsim::HostConfig config;
    config.hostAssetDirectory = "";
    hostsim::NewHost(config);
    ASSERT_EQ(hostsim::Table().HostTxdFindSlot("fonts"), -1);
    GUIFont* font = LoadFont("STANDARD");
    EXPECT_EQ(font->texture, nullptr);
    EXPECT_EQ(font->metrics.spaceWidth, static_cast<int8_t>(hostsim::Table().HostFontWidths[208]));
    UnloadFont(font);
}

TEST(OurFontTest, PxFontFromTheGameFilesHasItsGlyphTextureAndWidths) {
    hostsim::NewHost();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(PX_GAME_TREE);
    TakeGameDirectory();
    GUIFont* font = LoadFont("px_font");
    std::filesystem::current_path(previous);
    TakeGameDirectory();

    const HostTable& host = hostsim::Table();
    const int slot = host.HostTxdFindSlot("px_font");
    ASSERT_NE(slot, -1);
    EXPECT_NE(font->texture, nullptr);
    EXPECT_EQ(font->texture, host.HostTextureFind(host.HostTxdGet(slot), "font"));
    EXPECT_GT(font->metrics.widths['W' - 0x20], font->metrics.widths['i' - 0x20]);  // proportional
    EXPECT_GT(font->metrics.spaceWidth, 0);
    // Windows-1252 beyond ASCII: é in the grid, ö in the second texture.
    EXPECT_EQ(font->highTexture, host.HostTextureFind(host.HostTxdGet(slot), "font_high"));
    EXPECT_NE(font->highTexture, nullptr);
    EXPECT_EQ(font->metrics.widths[0xE9 - 0x20], font->metrics.widths['e' - 0x20]);
    EXPECT_EQ(font->highWidths[0xF6 - 0xF0], font->metrics.widths['o' - 0x20]);
    UnloadFont(font);
}

TEST(FontPathTest, PathsThatDoNotFitAreNotCutButNotUsed) {
    const struct {
        size_t depth;
        int fixedWidth;  // the metrics path holds 512 characters, the game directory 500
    } cases[] = {{300, 5}, {520, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        hostsim::NewHost();
        FontFolder folder;
        std::filesystem::path deep = folder.Path();
        while (deep.string().size() < c.depth) deep /= "level-of-the-game-directory";
        std::filesystem::create_directories(deep / "DATA" / "FONTS");
        std::ofstream(deep / "DATA" / "FONTS" / "deep.DAT") << "[UNPROP]\n5\n";
        std::filesystem::current_path(deep);
        TakeGameDirectory();
        GUIFont* font = LoadFont("deep");
        EXPECT_EQ(font->metrics.fixedWidth, c.fixedWidth);
        // The dictionary path holds 256: no cut path is tried.
        EXPECT_EQ(hostsim::Table().HostTxdFindSlot("deep"), -1);
        EXPECT_EQ(font->texture, nullptr);
        UnloadFont(font);
    }
}

}  // namespace
