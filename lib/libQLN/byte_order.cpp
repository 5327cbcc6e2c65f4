#include "byte_order.h"

#include <cstring>

void swap_word_bytes(void *word)
{
    unsigned char *b = static_cast<unsigned char *>(word);
    unsigned char t = b[0];
    b[0] = b[3];
    b[3] = t;
    t = b[1];
    b[1] = b[2];
    b[2] = t;
}

void swap_words(void *words, size_t n)
{
    // Four words at a time as eight 16-bit halves: the two halves of a word
    // exchange places and so do the two bytes of each half. Written so,
    // with a fixed count, GCC and clang make the block a few vector shifts
    // and shuffles at -O2 (SSE2 on x86-64). A loop of 32-bit byte swaps is
    // not vectorised without SSSE3 and made brolle about 6 % slower.
    unsigned char *p = static_cast<unsigned char *>(words);
    size_t i = 0;
    for (; i + 4 <= n; i += 4, p += 16) {
        uint16_t h[8], r[8];
        memcpy(h, p, sizeof h);
        for (int k = 0; k < 8; k += 2) {
            r[k] = static_cast<uint16_t>(h[k + 1] << 8 | h[k + 1] >> 8);
            r[k + 1] = static_cast<uint16_t>(h[k] << 8 | h[k] >> 8);
        }
        memcpy(p, r, sizeof r);
    }
    for (; i < n; i++, p += 4)
        swap_word_bytes(p);
}

float swap_float(float x)
{
    unsigned char b[4];
    memcpy(b, &x, 4);
    swap_word_bytes(b);
    float r;
    memcpy(&r, b, 4);
    return r;
}

int32_t swap_long(int32_t x)
{
    swap_word_bytes(&x);
    return x;
}
