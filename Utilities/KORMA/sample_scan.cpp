#include "sample_scan.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "plain_decimal.h"
#include "text_fields.h"

namespace {

// Bytes read at a time.
const size_t kBlock = 1 << 16;

// A word this long is no number: reading stops there rather than hold a
// whole file without white space.
const size_t kMaxWord = SAMPLE_WORD_CAP;

// White space as scanf skips it in the C locale.
bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

int32_t read_samples(FILE *f, int32_t n, double *x, sample_stop *stop)
{
    if (stop != nullptr)
        *stop = sample_stop();
    // A block on the stack; a word longer than it moves the reading to a
    // larger one on the heap.
    char block[kBlock];
    std::vector<char> large;
    char *buf = block;
    size_t cap = kBlock;
    long origin = ftell(f); // file offset of buf[0]
    size_t len = 0;         // bytes held
    size_t pos = 0;         // next byte to scan
    bool at_end = false;    // nothing more to read after buf[len)
    // Keeps the bytes from pos on, moved to the front, and reads on after
    // them (a word as long as the buffer doubles it).
    const auto read_more = [&]() {
        memmove(buf, buf + pos, len - pos);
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
    };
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
        if (pos == len) {
            if (at_end)
                break; // end of the file: no more numbers
            read_more();
            continue;
        }
        const char *s = buf + pos;
        plain_decimal d{};
        const number_form form = scan_plain_decimal(s, len - pos, at_end, &d);
        // A number that may go on past the bytes held is read on, up to the
        // cap: a longer run of digits is refused below as any long word.
        if (form == number_form::cut && len - pos < kMaxWord) {
            read_more();
            continue;
        }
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
        // Any other word is read as a whole number by the library, up to
        // white space or the sign of the next number (full columns touch).
        size_t at = pos, start = pos, wn = 0;
        next_word(buf, len, &at, &start, &wn, word_rule::number_columns);
        const size_t end = pos + wn;
        const bool too_long = wn >= kMaxWord;
        if (end == len && !at_end && !too_long) {
            read_more();
            continue;
        }
        double v = 0.0;
        if (!too_long && word_number(buf + pos, wn, &v) != number_scan::not_number) {
            x[count++] = v;
            pos = end;
            continue;
        }
        if (stop != nullptr) {
            stop->offset = origin < 0 ? -1 : origin + static_cast<long long>(pos);
            stop->word.assign(buf + pos, wn < 40 ? wn : 40);
            stop->too_long = too_long;
        }
        break;
    }
    return count;
}
