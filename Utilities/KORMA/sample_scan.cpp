#include "sample_scan.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace {

// Bytes read at a time.
const size_t kBlock = 1 << 16;

// White space as scanf skips it in the C locale.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when s[0..len) is a whole number "-?D+(.D*)?([eE][+-]?D+)?", which
// fscanf's "%lf" reads whole and converts as strtod does.
bool plain_number(const char *s, size_t len)
{
    size_t i = 0;
    if (i < len && s[i] == '-')
        i++;
    const size_t first_digit = i;
    while (i < len && is_digit(s[i]))
        i++;
    if (i == first_digit)
        return false;
    if (i < len && s[i] == '.') {
        i++;
        while (i < len && is_digit(s[i]))
            i++;
    }
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        if (i < len && (s[i] == '+' || s[i] == '-'))
            i++;
        const size_t exp_digit = i;
        while (i < len && is_digit(s[i]))
            i++;
        if (i == exp_digit)
            return false;
    }
    return i == len;
}

} // namespace

int32_t read_samples(FILE *f, int32_t n, double *x)
{
    std::vector<char> buf(kBlock);
    long origin = ftell(f); // file offset of buf[0]
    size_t len = 0;         // bytes held
    size_t pos = 0;         // next byte to scan
    bool at_end = false;    // nothing more to read after buf[len)
    int32_t count = 0;
    while (count < n) {
        while (pos < len && is_space(buf[pos]))
            pos++;
        size_t end = pos;
        while (end < len && !is_space(buf[end]))
            end++;
        if (end == len && !at_end) {
            // The next number may go on past what is held: keep its start,
            // read on (a number longer than the buffer doubles it).
            memmove(buf.data(), buf.data() + pos, len - pos);
            origin += static_cast<long>(pos);
            len -= pos;
            pos = 0;
            if (len == buf.size())
                buf.resize(2 * buf.size());
            const size_t got = fread(buf.data() + len, 1, buf.size() - len, f);
            if (got == 0)
                at_end = true;
            len += got;
            continue;
        }
        if (pos == len)
            break; // end of the file: no more numbers
        const char *s = buf.data() + pos;
        double v = 0.0;
        if (plain_number(s, end - pos)) {
            const std::from_chars_result r = std::from_chars(s, buf.data() + end, v);
            if (r.ec == std::errc() && r.ptr == buf.data() + end) {
                x[count++] = v;
                pos = end;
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
