// Byte reversal of the numbers of binary SAC files, which hold them in the
// byte order opposite to the machine's (see docs/byte-order.md).
#ifndef KORMA_CBYTESWAP_H
#define KORMA_CBYTESWAP_H

#include <cstdint>

#include "libQLN.h"

class CByteSwap {
public:
    // Reverses in place the 4 bytes of each of the 70 float and 40 integer
    // words of *h, then terminates every text field at its last byte (KSTNM
    // and the 8-byte fields keep at most 7 characters, KEVNM 15).
    void swap_binary_header(sac_bin_header *h);

    // Reverse in place the bytes of one number (bit pattern only).
    void swap_long_bytes(int32_t *v);
    void swap_float_bytes(float *v);
    void swap_double_bytes(double *v);
    void swap_short_bytes(int16_t *v);
};

#endif
