/*
 * Checks picture encoding and decoding against small pictures with known bytes, then the textures
 * built on top. Pixel rows in memory run bottom-up while image files run top-down, so several
 * checks watch for a flip. PNG must return the exact bytes and JPEG only close ones. Bad, cut-off
 * or oversized input must be reported as a failure, and a texture must keep its old pixels when a
 * load fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <stb_image.h>

#include "platform/render/ImageCodec.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/World.h"

namespace {

// A 3x2 picture, rows bottom-up: bottom row red, green, blue; top row white, black, grey.
std::vector<uint8_t> Picture() {
    // Six RGBA pixels, 24 bytes. The grey one has alpha 128, so a lost alpha channel shows up in
    // comparisons.
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 128};
}

TEST(ImageCodecTest, PngKeepsEveryPixelAndTheBottomRowAtTheBottom) {
    std::vector<uint8_t> png = ImageCodec::EncodePng(3, 2, 4, Picture().data());
    ASSERT_FALSE(png.empty());
    // Files store the top row first.
    int w = 0, h = 0, n = 0;
    // Read with stb_image directly: a round trip through ImageCodec alone would not notice rows
    // left bottom-up in the file, as long as decoding matched.
    stbi_uc* raw = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw[0], 255);
    // The green byte tells white from red, the bottom-left pixel, whose first byte is 255 too.
    EXPECT_EQ(raw[1], 255);  // white: the top-left pixel
    stbi_image_free(raw);
    std::vector<uint8_t> back;
    ASSERT_TRUE(ImageCodec::Decode(png.data(), png.size(), w, h, back));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, Picture());
}

TEST(ImageCodecTest, JpegIsCloseAndDropsAlpha) {
    // A flat picture, so compression error stays small.
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 120;
        rgb[i + 2] = 40;
    }
    std::vector<uint8_t> jpg = ImageCodec::EncodeJpeg(16, 16, 3, rgb.data(), 95);
    ASSERT_GT(jpg.size(), 2u);
    // FF D8 is the marker every JPEG stream starts with.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(ImageCodec::Decode(jpg.data(), jpg.size(), w, h, back));
    // Decoding gives four bytes per pixel even for a three-channel file, 1024 here, with alpha
    // filled in as 255.
    ASSERT_EQ(back.size(), 16u * 16 * 4);
    EXPECT_NEAR(back[0], 200, 4);
    EXPECT_NEAR(back[1], 120, 4);
    EXPECT_NEAR(back[2], 40, 4);
    EXPECT_EQ(back[3], 255);
}

TEST(ImageCodecTest, BadInputFailsCleanly) {
    std::vector<uint8_t> out;
    int w = -1, h = -1;
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string error;
    EXPECT_FALSE(ImageCodec::Decode(garbage, sizeof garbage, w, h, out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ImageCodec::Decode(nullptr, 0, w, h, out));
    // Encoders report refusal by an empty result: here for a zero width, then for two channels,
    // then for null pixels.
    EXPECT_TRUE(ImageCodec::EncodePng(0, 4, 4, Picture().data()).empty());
    EXPECT_TRUE(ImageCodec::EncodePng(3, 2, 2, Picture().data()).empty());
    EXPECT_TRUE(ImageCodec::EncodeJpeg(3, 2, 4, nullptr).empty());
    EXPECT_FALSE(ImageCodec::DecodeFile("/nonexistent/picture.png", w, h, out, &error));
    EXPECT_TRUE(ImageCodec::IsJpegPath("shot.JPG"));
    EXPECT_TRUE(ImageCodec::IsJpegPath("a/b.jpeg"));
    EXPECT_FALSE(ImageCodec::IsJpegPath("shot.png"));
    // The extension needs its dot; a file merely named "jpg" does not count.
    EXPECT_FALSE(ImageCodec::IsJpegPath("jpg"));
}

// A header may claim any size: the decoder refuses before taking the memory.
TEST(ImageCodecTest, PicturesClaimingAHugeSizeAreRefused) {
    std::vector<uint8_t> rgb(16 * 16 * 3, 90);
    std::vector<uint8_t> jpg = ImageCodec::EncodeJpeg(16, 16, 3, rgb.data(), 80);
    size_t sof = 0;
    // Finds the baseline frame header, marker FF C0. The bound of i + 9 keeps the size bytes
    // patched below inside the buffer.
    for (size_t i = 0; i + 9 < jpg.size() && !sof; ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) sof = i;
    ASSERT_NE(sof, 0u);
    // After the marker come two length bytes and one for precision, so height sits at offsets 5
    // and 6 and width at 7 and 8, high byte first: 0xEA60 is 60000.
    jpg[sof + 5] = jpg[sof + 7] = 0xEA;  // 60000 x 60000
    jpg[sof + 6] = jpg[sof + 8] = 0x60;
    int w = 0, h = 0;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(ImageCodec::Decode(jpg.data(), jpg.size(), w, h, out, &error));
    // The wording matters: it shows that the claimed size was the reason, not the pixel data being
    // too short for it.
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(out.empty());

    std::vector<uint8_t> png = ImageCodec::EncodePng(3, 2, 4, Picture().data());
    // Half a PNG still has a valid start, so this failure comes from the missing rest.
    png.resize(png.size() / 2);
    EXPECT_FALSE(ImageCodec::Decode(png.data(), png.size(), w, h, out, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ImageCodecTest, TexturesEncodeAndLoadTheirPixels) {
    World world;
    Texture2D tex(3, 2);
    ASSERT_TRUE(tex.SetPixelData(3, 2, TextureFormat::RGBA32, Picture()));
    unsigned before = tex.version();
    Texture2D copy;
    ASSERT_TRUE(copy.LoadImage(tex.EncodeToPNG()));
    EXPECT_EQ(copy.pixels(), Picture());
    EXPECT_GT(copy.version(), 0u);
    // Row 0 is the bottom one: (2, 0) is the blue bottom-right pixel and (0, 1) the white top-left
    // one.
    EXPECT_EQ(tex.GetPixel(2, 0), Color::FromBytes(0, 0, 255));
    EXPECT_EQ(tex.GetPixel(0, 1), Color::white());
    EXPECT_FALSE(copy.LoadImage({1, 2, 3}));
    EXPECT_EQ(copy.width(), 3);                                             // a failed load keeps the old pixels
    EXPECT_FALSE(tex.SetPixelData(3, 2, TextureFormat::RGB24, Picture()));  // wrong byte count
    // The refused call must not raise the version either; 3 x 2 pixels of RGB24 take 18 bytes, and
    // it was given 24.
    EXPECT_EQ(tex.version(), before);

    // An image file is read on first use, bottom row first like every texture.
    std::string path = std::string(SKARVO_BINARY_DIR) + "/tests/app/three_by_two.png";
    ASSERT_TRUE(ImageCodec::WriteFile(path, ImageCodec::EncodePng(3, 2, 4, Picture().data())));
    Texture2D fromFile;
    // Only the path is set here; asking for the pixels below is what triggers the read.
    fromFile.file = path;
    EXPECT_EQ(fromFile.pixels(), Picture());

    // A missing file gives a grey texture instead of failing every frame.
    Texture2D missing;
    missing.file = "no/such/file.png";
    EXPECT_EQ(missing.width(), 1);
    EXPECT_EQ(missing.GetPixel(0, 0).a, 1.0f);
}

}  // namespace
