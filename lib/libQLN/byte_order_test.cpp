/*
 * Tests of the 4-byte reversal routines against fixed byte patterns: single words and integers,
 * floats whose bits must all survive, the block swap compared with the word swap over many lengths
 * and every alignment, and the header swap applied twice. The float test holds only on a
 * little-endian host and stops at once elsewhere. The header test also checks the message the swap
 * prints, caught through captured.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "captured_output.h"
#include "libQLN.h"

namespace {

bool host_little_endian()
{
    // The integer 1 has its low byte first in memory only on a little-endian host, so copying the
    // first byte tells the order.
    const uint32_t one = 1;
    unsigned char b;
    memcpy(&b, &one, 1);
    return b == 1;
}

TEST(ByteOrder, WordBytesReversed)
{
    unsigned char b[4] = {0x01, 0x02, 0x03, 0x04};
    swap_word_bytes(b);
    const unsigned char want[4] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(memcmp(b, want, 4), 0);

    int32_t i;
    // The bytes are set from a literal and compared in memory, so the check does not depend on the
    // host's byte order.
    memcpy(&i, "\x01\x02\x03\x04", 4);
    const int32_t r = swap_long(i);
    EXPECT_EQ(memcmp(&r, "\x04\x03\x02\x01", 4), 0);
    // Reversing twice gives back any value, negative ones included.
    EXPECT_EQ(swap_long(swap_long(-12345)), -12345);
}

TEST(ByteOrder, FloatsSwappedAsBitPatterns)
{
    ASSERT_TRUE(host_little_endian());
    // 1.0 as a big-endian file stores it: 3F 80 00 00.
    float f;
    memcpy(&f, "\x3F\x80\x00\x00", 4);
    EXPECT_EQ(swap_float(f), 1.0f);
    // A signalling NaN and a denormal keep every bit.
    const unsigned char patterns[][4] = {{0x7F, 0xA0, 0x00, 0x01}, {0x00, 0x00, 0x00, 0x01},
                                         {0xFF, 0x80, 0x00, 0x00}};
    // Each pattern goes through both swap_float, whose result passes through a float return value,
    // and swap_word_bytes on raw bytes; both must give the reversed bytes.
    for (const auto &p : patterns) {
        memcpy(&f, p, 4);
        const float r = swap_float(f);
        const unsigned char want[4] = {p[3], p[2], p[1], p[0]};
        EXPECT_EQ(memcmp(&r, want, 4), 0);
        unsigned char w[4];
        memcpy(w, p, 4);
        swap_word_bytes(w);
        EXPECT_EQ(memcmp(w, want, 4), 0);
    }
}

// The block swap against the word swap, over lengths around its blocks of
// four words and at every alignment; the bytes around the range untouched.
TEST(ByteOrder, BlockSwapMatchesWordByWord)
{
    // 1003 words plus 8 spare bytes leave bytes after the range even at offset 3 (the last swapped
    // byte is 4014 of 4020).
    std::vector<unsigned char> bytes(4 * 1003 + 8);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    // Lengths with no full block, exact multiples of four and remainders of 1 to 3 words; 1003 is
    // 250 blocks and 3 single words.
    for (size_t n : {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 1003}) {
        for (size_t offset = 0; offset < 4; offset++) {
            std::vector<unsigned char> block = bytes, word = bytes;
            swap_words(block.data() + offset, n);
            for (size_t w = 0; w < n; w++)
                swap_word_bytes(word.data() + offset + 4 * w);
            // Comparing the whole vectors also checks that the bytes before offset and after the
            // range are unchanged.
            EXPECT_EQ(block, word) << n << " words at offset " << offset;
        }
    }
}

TEST(ByteOrder, HeaderSwapTwiceRestoresTextUntouched)
{
    sac_bin_header h = sac_header_undefined;
    h.ival[SAC_NPTS] = 1000;
    h.fval[SAC_DELTA] = 0.05f;
    memcpy(h.kval + SAC_KCMPNM, "BHZ     ", 8);
    const sac_bin_header before = h;
    EXPECT_EQ(captured([&] { swap_header_sac(&h); }), " swapping the header\n");
    // NPTS 1000 is 00 00 03 E8 most significant first; reversed in memory.
    const unsigned char *npts = reinterpret_cast<const unsigned char *>(&h) + 316;
    const unsigned char want[4] = {0x00, 0x00, 0x03, 0xE8};
    EXPECT_EQ(memcmp(npts, want, 4), 0);
    // The text fields are not swapped.
    EXPECT_EQ(memcmp(h.kval, before.kval, sizeof h.kval), 0);
    captured([&] { swap_header_sac(&h); });
    // A second swap restores every byte of the header.
    EXPECT_EQ(memcmp(&h, &before, sizeof h), 0);
}

} // namespace
