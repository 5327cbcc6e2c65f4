// Byte reversal of 4-byte words. Binary SAC files hold every number in the
// byte order opposite to the host's; see docs/byte-order.md.
#ifndef QLN_BYTE_ORDER_H
#define QLN_BYTE_ORDER_H

#include <cstddef>
#include <cstdint>

// Reverses in place the 4 bytes at word (bytes 0 and 3, then 1 and 2).
// Works on the bytes alone, so every float bit pattern survives.
void swap_word_bytes(void *word);

// Reverses in place the 4 bytes of each of the n words from words on (any
// alignment): the result of swap_word_bytes word by word, four words at a
// time.
void swap_words(void *words, size_t n);

// The float whose 4 bytes are those of x reversed (bit pattern only).
float swap_float(float x);

// The 32-bit integer whose 4 bytes are those of x reversed.
int32_t swap_long(int32_t x);

#endif
