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

#if defined(__x86_64__) || defined(__i386__)
#define SWAP_WIDE_VECTORS 1
#else
#define SWAP_WIDE_VECTORS 0
#endif

namespace {

// Four 32-bit words in one 16-byte vector of the compiler's vector
// extension (SSE2 on x86-64; split into scalars where there are none).
typedef uint32_t words16 __attribute__((vector_size(16)));

// Blocks of four words by shifts and masks, which every processor has;
// the last words one by one.
void swap_narrow(unsigned char *p, size_t n)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4, p += 16) {
        words16 v;
        memcpy(&v, p, sizeof v);
        v = (v << 24) | ((v & 0xff00) << 8) | ((v >> 8) & 0xff00) | (v >> 24);
        memcpy(p, &v, sizeof v);
    }
    for (; i < n; i++, p += 4)
        swap_word_bytes(p);
}

#if SWAP_WIDE_VECTORS
typedef unsigned char bytes32 __attribute__((vector_size(32)));

// Blocks of eight words by one byte shuffle (AVX2); the rest narrow.
// clang has no __builtin_shuffle, only the form with constant indices.
__attribute__((target("avx2"))) void swap_wide(unsigned char *p, size_t n)
{
#ifndef __clang__
    const bytes32 order = {3,  2,  1,  0,  7,  6,  5,  4,  11, 10, 9,  8,  15, 14, 13, 12,
                           19, 18, 17, 16, 23, 22, 21, 20, 27, 26, 25, 24, 31, 30, 29, 28};
#endif
    size_t i = 0;
    for (; i + 8 <= n; i += 8, p += 32) {
        bytes32 v;
        memcpy(&v, p, sizeof v);
#ifdef __clang__
        v = __builtin_shufflevector(v, v, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                    19, 18, 17, 16, 23, 22, 21, 20, 27, 26, 25, 24, 31, 30, 29,
                                    28);
#else
        v = __builtin_shuffle(v, order);
#endif
        memcpy(p, &v, sizeof v);
    }
    swap_narrow(p, n - i);
}

bool wide_supported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#else
void swap_wide(unsigned char *p, size_t n)
{
    swap_narrow(p, n);
}

bool wide_supported()
{
    return false;
}
#endif

bool use_wide = wide_supported();

} // namespace

void swap_words(void *words, size_t n)
{
    unsigned char *p = static_cast<unsigned char *>(words);
    if (use_wide)
        swap_wide(p, n);
    else
        swap_narrow(p, n);
}

bool swap_words_wide(bool wide)
{
    use_wide = wide && wide_supported();
    return use_wide;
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
