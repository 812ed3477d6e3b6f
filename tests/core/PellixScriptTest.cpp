// The content codec: the decoder's failure codes and round trips through
// the encoder for every table row and several sizes.
#include "core/PellixScript.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Content(size_t nLen, unsigned int nSeed) {
    std::vector<unsigned char> bytes(nLen);
    for (size_t i = 0; i < nLen; ++i)
        bytes[i] = static_cast<unsigned char>((nSeed = nSeed * 1103515245u + 12345u) >> 16);
    return bytes;
}

std::vector<unsigned char> Encoded(const std::vector<unsigned char>& content, int nSelector) {
    std::vector<unsigned char> out(content.size() + PELLIX_TRAILER_LEN);
    EXPECT_EQ(PellixScriptEncode(content.data(), static_cast<int>(content.size()), nSelector, out.data()),
              static_cast<int>(out.size()));
    return out;
}

TEST(PellixScript, RoundTripsEveryRowAndSize) {
    for (size_t nLen : {128u, 129u, 255u, 256u, 1000u, 65537u})
        for (int nSelector = 0; nSelector < PELLIX_ROW_COUNT; ++nSelector) {
            std::vector<unsigned char> content = Content(nLen, static_cast<unsigned int>(nLen + nSelector));
            std::vector<unsigned char> encoded = Encoded(content, nSelector);
            EXPECT_NE(std::vector<unsigned char>(encoded.begin(), encoded.begin() + nLen), content);
            std::vector<unsigned char> decoded(encoded.size(), 0);
            ASSERT_EQ(PellixScriptDecode(encoded.data(), static_cast<int>(encoded.size()), decoded.data()),
                      static_cast<int>(nLen));
            decoded.resize(nLen);
            EXPECT_EQ(decoded, content) << nLen << " " << nSelector;
        }
}

TEST(PellixScript, TheBodyIsTheReversedContent) {
    // Rows differ, and one row read twice gives the bytes back in reverse.
    std::vector<unsigned char> zeros(256, 0);
    std::vector<unsigned char> row0 = Encoded(zeros, 0), row1 = Encoded(zeros, 1);
    EXPECT_NE(std::vector<unsigned char>(row0.begin(), row0.begin() + 128),
              std::vector<unsigned char>(row1.begin(), row1.begin() + 128));
    EXPECT_EQ(std::vector<unsigned char>(row0.begin(), row0.begin() + 128),
              std::vector<unsigned char>(row0.begin() + 128, row0.begin() + 256))
        << "the row repeats every 128 bytes";
    std::string strPage = std::string(127, ' ') + "<";
    std::vector<unsigned char> page(strPage.begin(), strPage.end());
    std::vector<unsigned char> encoded = Encoded(page, 3);
    std::vector<unsigned char> spaces = Encoded(std::vector<unsigned char>(128, ' '), 3);
    EXPECT_NE(encoded[0], spaces[0]) << "the last content byte is body byte 0";
    EXPECT_EQ(encoded[127], spaces[127]);
}

TEST(PellixScript, DecoderFailureCodes) {
    std::vector<unsigned char> good = Encoded(Content(128, 7), 2);
    ASSERT_EQ(good.size(), 144u);
    std::vector<unsigned char> out(good.size(), 0xAA);
    EXPECT_EQ(PellixScriptDecode(good.data(), 143, out.data()), -1);
    EXPECT_EQ(PellixScriptDecode(nullptr, 144, out.data()), -1);
    const struct {
        int nAt; // from the end, the last byte being 1
        unsigned char nValue;
        int nExpected;
    } kCases[] = {{7, 0x00, -2}, {6, 0x00, -2},   {14, 2, -3},   {14, 0, -3}, {15, PELLIX_ROW_COUNT, -4},
                  {15, 255, -4}, {16, 0x55, 128}, {1, 0x55, 128}}; // bytes that are not read
    for (const auto& c : kCases) {
        std::vector<unsigned char> bad = good;
        bad[bad.size() - c.nAt] = c.nValue;
        std::vector<unsigned char> untouched(out.size(), 0xAA);
        std::fill(out.begin(), out.end(), 0xAA);
        EXPECT_EQ(PellixScriptDecode(bad.data(), static_cast<int>(bad.size()), out.data()), c.nExpected)
            << c.nAt;
        if (c.nExpected < 0) {
            EXPECT_EQ(out, untouched) << "nothing written on failure";
        }
    }
}

TEST(PellixScript, EncoderRefusesShortInputAndForeignRows) {
    std::vector<unsigned char> content = Content(127, 1), out(200);
    EXPECT_EQ(PellixScriptEncode(content.data(), 127, 0, out.data()), -1);
    content = Content(128, 1);
    EXPECT_EQ(PellixScriptEncode(content.data(), 128, PELLIX_ROW_COUNT, out.data()), -1);
    EXPECT_EQ(PellixScriptEncode(content.data(), 128, -1, out.data()), -1);
    int nSelector = PellixScriptSelector(content.data(), 128);
    EXPECT_GE(nSelector, 0);
    EXPECT_LT(nSelector, PELLIX_ROW_COUNT);
}

} // namespace

namespace {

// The sample page encoded at build time by the host's encoder (tools/encoder).
TEST(PellixScript, DecodesTheBuildHostsEncoding) {
    std::string strSource =
        ReadFileBytes(WindowsPathOf(HALVORA_SOURCE_DIR) + L"\\tests\\core\\data\\sample.htm");
    std::string strEncoded = ReadFileBytes(WindowsPathOf(CORE_ENCODED_SAMPLE));
    ASSERT_GE(strSource.size(), 128u);
    ASSERT_EQ(strEncoded.size(), strSource.size() + PELLIX_TRAILER_LEN);
    std::vector<unsigned char> decoded(strEncoded.size());
    ASSERT_EQ(PellixScriptDecode(reinterpret_cast<const unsigned char*>(strEncoded.data()),
                                 static_cast<int>(strEncoded.size()), decoded.data()),
              static_cast<int>(strSource.size()));
    EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + strSource.size()), strSource);
}

} // namespace
