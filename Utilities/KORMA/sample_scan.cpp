#include "sample_scan.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "plain_decimal.h"

namespace {

// Bytes read at a time.
const size_t kBlock = 1 << 16;

// White space as scanf skips it in the C locale.
bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

int32_t read_samples(FILE *f, int32_t n, double *x)
{
    // A block on the stack; a number longer than it (absurd, but possible)
    // moves the reading to a larger one on the heap.
    char block[kBlock];
    std::vector<char> large;
    char *buf = block;
    size_t cap = kBlock;
    long origin = ftell(f); // file offset of buf[0]
    size_t len = 0;         // bytes held
    size_t pos = 0;         // next byte to scan
    bool at_end = false;    // nothing more to read after buf[len)
    int32_t count = 0;
    while (count < n) {
        // Traces pad their columns with blanks: skip them eight at a time,
        // up to the first other byte of the word.
        const uint64_t blanks = 0x2020202020202020ull;
        while (pos + 8 <= len) {
            uint64_t word;
            memcpy(&word, buf + pos, 8);
            const uint64_t other = word ^ blanks;
            if (other != 0) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                pos += static_cast<size_t>(__builtin_ctzll(other)) / 8;
#endif
                break;
            }
            pos += 8;
        }
        while (pos < len && is_space(buf[pos]))
            pos++;
        const char *s = buf + pos;
        plain_decimal d{};
        const number_form form = pos == len ? (at_end ? number_form::other : number_form::cut)
                                            : scan_plain_decimal(s, len - pos, at_end, &d);
        if (form == number_form::cut) {
            // The next number may go on past what is held: keep its start,
            // read on (a number longer than the buffer doubles it).
            memmove(buf, s, len - pos);
            origin += static_cast<long>(pos);
            len -= pos;
            pos = 0;
            if (len == cap) {
                large.resize(2 * cap);
                if (buf == block)
                    memcpy(large.data(), block, len);
                buf = large.data();
                cap = large.size();
            }
            const size_t got = fread(buf + len, 1, cap - len, f);
            if (got == 0)
                at_end = true;
            len += got;
            continue;
        }
        if (pos == len)
            break; // end of the file: no more numbers
        if (form == number_form::plain) {
            double v = 0.0;
            if (exact_decimal_value(d, &v)) {
                x[count++] = v;
                pos += d.used;
                continue;
            }
            const std::from_chars_result r = std::from_chars(s, s + d.used, v);
            if (r.ec == std::errc() && r.ptr == s + d.used) {
                x[count++] = v;
                pos += d.used;
                continue;
            }
        }
        // Anything else is scanned by fscanf from the number's own place.
        if (origin < 0 || fseek(f, origin + static_cast<long>(pos), SEEK_SET) != 0)
            break;
        if (fscanf(f, "%lf", &x[count]) != 1)
            break;
        count++;
        origin = ftell(f);
        len = 0;
        pos = 0;
        at_end = false;
    }
    return count;
}
