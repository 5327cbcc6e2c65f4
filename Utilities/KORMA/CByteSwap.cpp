/*
 * Reverses in place the byte order of single numbers and of a whole SAC binary header. The 4-byte
 * integer and float cases go through swap_word_bytes, and the 2- and 8-byte cases reverse the
 * value's own bytes with std::reverse. After swapping the numbers, the header pass cuts each text
 * field so that it ends in a terminator.
 */
#include "CByteSwap.h"

#include <algorithm>

namespace {

// Reverses the n bytes at p.
void reverse_bytes(void *p, int n)
{
    unsigned char *b = static_cast<unsigned char *>(p);
    std::reverse(b, b + n);
}

} // namespace

void CByteSwap::swap_binary_header(sac_bin_header *h)
{
    for (float &f : h->fval)
        swap_float_bytes(&f);
    for (int32_t &i : h->ival)
        swap_long_bytes(&i);
    h->kval[SAC_KSTNM + SAC_TEXT_WIDTH - 1] = '\0';
    h->kval[SAC_KEVNM + SAC_KEVNM_WIDTH - 1] = '\0';
    // From KHOLE on, every field is SAC_TEXT_WIDTH bytes wide, so stepping by that width puts the
    // terminator in the last byte of each field up to the end of kval.
    for (int field = SAC_KHOLE; field < static_cast<int>(sizeof h->kval); field += SAC_TEXT_WIDTH)
        h->kval[field + SAC_TEXT_WIDTH - 1] = '\0';
}

void CByteSwap::swap_long_bytes(int32_t *v)
{
    swap_word_bytes(v);
}

void CByteSwap::swap_float_bytes(float *v)
{
    swap_word_bytes(v);
}

void CByteSwap::swap_double_bytes(double *v)
{
    reverse_bytes(v, sizeof *v);
}

void CByteSwap::swap_short_bytes(int16_t *v)
{
    reverse_bytes(v, sizeof *v);
}
