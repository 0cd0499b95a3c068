// BMP images in the simulated host, from files and, while the image-source
// byte is 3, from memory; rasters and textures made from them; the logo the
// plug-in embeds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "hostsim/hostsim.h"
#include "hostsim/texture_files.h"
#include "panels/logo_image.h"
#include "put_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    // Low byte first, as BMP stores its numbers; bits above the sixteenth are dropped.
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A BMP of width x |height| whose pixel (x, y) from the top is (x * 40, y * 40, 7, alpha).
Bytes Bmp(int width, int height, int bits, uint8_t alpha = 0, uint32_t compression = 0) {
    const int rows = height < 0 ? -height : height;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and are stored as
    // 12, while 3 pixels of 32 bits fill 12 exactly.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * bits / 8 + 3) & ~3u;
    Bytes b = {'B', 'M'};
    // The pixels follow 14 bytes of file header and 40 of image header, hence the 54; a 3 x 2
    // image of 24 bits makes 54 + 12 * 2 = 78 bytes.
    Put32(b, 54 + rowBytes * rows);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(width));
    // The sign is kept in two's complement: a negative height marks rows stored from the top down.
    Put32(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bits));
    Put32(b, compression);
    // These 20 bytes complete the 40-byte image header.
    for (int i = 0; i < 5; ++i) Put32(b, 0);
    for (int r = 0; r < rows; ++r) {
        const int y = height < 0 ? r : rows - 1 - r;  // bottom-up stores the last row first
        const size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            // The file order is blue, green, red, so the constant 7 comes first and the x value
            // last. Values wrap above 255, so coordinates up to 6 stay distinct.
            b.insert(b.end(), {7, static_cast<uint8_t>(y * 40), static_cast<uint8_t>(x * 40)});
            if (bits == 32) b.push_back(alpha);
        }
        // Pads a 24-bit row of 3 pixels from 9 to 12 bytes. For the 8-bit case it cuts instead,
        // from the 12 bytes written for 4 pixels down to 4.
        b.resize(start + rowBytes, 0);
    }
    return b;
}

std::array<int, 4> PixelAt(const hostsim::Pixels& p, int x, int y) {
    // Four bytes a pixel, row 0 at the top: (2, 1) in a picture 3 wide starts at byte (1 * 3 + 2)
    // * 4 = 20.
    const uint8_t* q = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    return {q[0], q[1], q[2], q[3]};
}

TEST(Bmp, ReadsBottomUpTopDownAnd32Bit) {
    struct Case {
        const char* what;
        Bytes file;
        int alpha;
    };
    const std::vector<Case> cases = {
        {"24-bit bottom-up", Bmp(3, 2, 24), 255},
        {"24-bit top-down", Bmp(3, -2, 24), 255},
        {"32-bit with alpha", Bmp(3, 2, 32, 99), 99},
        {"32-bit, alpha left 0: opaque", Bmp(3, 2, 32, 0), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hostsim::Pixels p;
        std::string error;
        ASSERT_TRUE(hostsim::ReadBmp(c.file.data(), c.file.size(), p, error)) << error;
        EXPECT_EQ(p.width, 3);
        EXPECT_EQ(p.height, 2);
        // Opposite corners expose a wrong order: flipped rows would give green 40 here instead of
        // 0, and swapped channels would put the 7 in red.
        EXPECT_EQ(PixelAt(p, 0, 0), (std::array<int, 4>{0, 0, 7, c.alpha}));
        EXPECT_EQ(PixelAt(p, 2, 1), (std::array<int, 4>{80, 40, 7, c.alpha}));
    }
}

TEST(Bmp, DamagedOrUnsupportedImagesAreRefused) {
    Bytes absurd = Bmp(3, 2, 24);
    // Three bytes a pixel at this width no longer fit in 32 bits, so a size worked out in 32 bits
    // would wrap to a smaller one.
    absurd[18] = 0xFF, absurd[19] = 0xFF, absurd[20] = 0xFF, absurd[21] = 0x7F;  // width 2^31 - 1
    Bytes negativeWidth = Bmp(3, 2, 24);
    // The top byte of the width turns 3 into 0xFF000003, which is -16777213 when read as signed.
    negativeWidth[21] = 0xFF;
    Bytes offsetBeyond = Bmp(3, 2, 24);
    // The second byte of the pixel offset: 54 becomes 54 + 0x1000 = 4150, far past the 78 bytes of
    // the file.
    offsetBeyond[11] = 0x10;
    Bytes wrongSignature = Bmp(3, 2, 24);
    wrongSignature[0] = 'X';
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"absurd width", absurd},
        {"negative width", negativeWidth},
        {"pixels beyond the end", offsetBeyond},
        {"no signature", wrongSignature},
        {"8-bit", Bmp(4, 2, 8)},
        {"compressed", Bmp(3, 2, 24, 0, 1)},
        {"zero height", Bmp(3, 0, 24)},
    };
    hostsim::Pixels p;
    std::string error;
    for (const auto& [what, file] : cases) EXPECT_FALSE(hostsim::ReadBmp(file.data(), file.size(), p, error)) << what;
    // Rows of 15 bytes are stored as 16, so the file is 54 + 80 = 134 bytes and ends in a padding
    // byte. Lengths 0 to 133 must be refused, even the one that lacks nothing but that padding.
    const Bytes whole = Bmp(5, 5, 24);
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(hostsim::ReadBmp(whole.data(), length, p, error)) << "cut at " << length;
}

class HostImages : public ::testing::Test {
protected:
    void SetUp() override { hostsim::NewHost(); }
    // The memory tests leave the byte switched, and a failed ASSERT ends a test early, so it is
    // put back here rather than in the tests.
    void TearDown() override { hostsim::SetImageSourceByte(kImageSourceFile); }

    // Image, raster and texture in the order the plug-in makes its logo.
    HostTexture* TextureFromImage(const void* source) {
        const HostTable& h = hostsim::Table();
        // No result is checked on the way down: the tests of refused images rely on a null image
        // passing through these calls and coming out as a null texture.
        HostImage* image = h.HostBmpImageRead(source);
        int width = -1, height = -1, depth = -1, format = -1;
        h.HostImageFindRasterFormat(image, 4, &width, &height, &depth, &format);
        HostRaster* raster = h.HostRasterCreate(width, height, depth, format);
        h.HostRasterSetFromImage(raster, image);
        h.HostImageDestroy(image);
        return h.HostTextureCreate(raster);
    }
};

TEST_F(HostImages, ImageFromAFileBecomesATexture) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "px_image.bmp";
    const Bytes file = Bmp(3, 2, 24);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // host reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    const hostsim::TextureView view = hostsim::ViewTexture(TextureFromImage(path.c_str()));
    std::filesystem::remove(path);
    ASSERT_EQ(view.width, 3);
    ASSERT_EQ(view.height, 2);
    // Red of pixel (2, 1), 2 * 40 = 80; a picture with its rows flipped would have the same red,
    // so row order is left to the Bmp tests.
    EXPECT_EQ(view.rgba[(1 * 3 + 2) * 4], 80);
}

// While the byte is 3 the reader takes a {data, length} record, and reads no
// further than the image's own file size however long the record says it is.
TEST_F(HostImages, MemorySourceReadsWithinTheImage) {
    Bytes file = Bmp(3, 2, 24);
    // The record claims 2 MiB over a buffer of 78 bytes, so the reader has to take its limit from
    // the image's header.
    HostImageMemorySource record{file.data(), 0x200000};
    hostsim::SetImageSourceByte(kImageSourceMemory);
    EXPECT_EQ(hostsim::ViewTexture(TextureFromImage(&record)).width, 3);

    // A header that claims more rows than the image holds: refused, not read
    // past the buffer (which the sanitizers would catch).
    Bytes lying = Bmp(3, 2, 24);
    // The low byte of the height: 200 rows of 12 bytes need 2400, and 24 are there. The file size
    // in the header still says 78.
    lying[22] = 200;
    // An allocation of exactly the image's size ends at its last byte; a vector may have spare
    // capacity behind it, where a read too far is harder to notice.
    auto* heap = new uint8_t[lying.size()];
    std::memcpy(heap, lying.data(), lying.size());
    HostImageMemorySource lyingRecord{heap, 0x200000};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(hostsim::Table().HostBmpImageRead(&lyingRecord), nullptr);
    EXPECT_EQ(TextureFromImage(&lyingRecord), nullptr);  // null passed along, no crash
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cut short"), std::string::npos);
    delete[] heap;
}

TEST_F(HostImages, MissingFileGivesNullAllTheWayDown) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(TextureFromImage("no\\such\\image.bmp"), nullptr);
    // The path goes in with backslashes and is looked for with slashes, so this also checks that
    // the host converted it.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no/such/image.bmp"), std::string::npos);
}

TEST(Logo, EmbeddedImageIsThe300By100Bmp) {
    ASSERT_EQ(kLogoImageSize, kLogoImageBytes);
    auto at32 = [](size_t i) {
        // The top byte is widened first because shifting a promoted int by 24 could reach its sign
        // bit.
        return uint32_t{kLogoImage[i]} | kLogoImage[i + 1] << 8 | kLogoImage[i + 2] << 16 |
               uint32_t{kLogoImage[i + 3]} << 24;
    };
    EXPECT_EQ(kLogoImage[0], 'B');
    EXPECT_EQ(kLogoImage[1], 'M');
    // Rows of 300 * 3 = 900 bytes need no padding; 100 of them and the 54 header bytes make 90054,
    // and the file states two more.
    EXPECT_EQ(at32(2), 90056u);
    EXPECT_EQ(at32(10), 54u);
    EXPECT_EQ(at32(14), 40u);
    EXPECT_EQ(at32(18), 300u);
    EXPECT_EQ(at32(22), 100u);  // positive: bottom-up
    EXPECT_EQ(kLogoImage[26] | kLogoImage[27] << 8, 1);
    EXPECT_EQ(kLogoImage[28] | kLogoImage[29] << 8, 24);
    EXPECT_EQ(at32(30), 0u);
}

// The logo through the image-source switch: a 300 x 100 texture whose top row
// is the file's last.
TEST_F(HostImages, LogoThroughTheImageSourceSwitch) {
    HostImageMemorySource record{kLogoImage, 0x200000};
    hostsim::SetImageSourceByte(kImageSourceMemory);
    const hostsim::TextureView view = hostsim::ViewTexture(TextureFromImage(&record));
    ASSERT_EQ(view.width, 300);
    ASSERT_EQ(view.height, 100);
    // The top row, one inside and the bottom row, so a flipped or shifted picture shows up.
    for (int y : {0, 37, 99})
        for (int x : {0, 57, 150, 299}) {
            // Bottom-up storage: y = 0 reads the file's last row at 54 + 99 * 900 = 89154, and y =
            // 99 the first at 54.
            const uint8_t* file = &kLogoImage[54 + (99 - y) * 900 + x * 3];
            const uint8_t* pixel = &view.rgba[(y * 300 + x) * 4];
            EXPECT_EQ((std::array<int, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                      (std::array<int, 4>{file[2], file[1], file[0], 255}))
                << x << ", " << y;
        }
}

}  // namespace
