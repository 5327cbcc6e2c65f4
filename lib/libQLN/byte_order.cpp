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
