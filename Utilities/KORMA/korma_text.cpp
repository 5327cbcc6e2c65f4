#include "korma_text.h"

#include <cstring>

bool copy_text(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return false;
    const size_t len = strlen(src);
    const size_t n = len < size ? len : size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
    return n == len;
}

bool is_name_part(const char *text)
{
    return strchr(text, '/') == nullptr && strcmp(text, "..") != 0;
}
