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
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten held exactly by a double.
const double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// How the number at the start of a text scans.
enum class number_form {
    plain, // "-?D+(.D*)?([eE][+-]?D+)?" up to white space or the end
    other, // anything else: fscanf's to read
    cut    // may go on past the text held
};

// Scans s[0..len) for a plain number (see number_form), its digits into
// *digits (exact when *count <= 19), *count of them, the decimal exponent
// that applies to them in *exp10, the sign in *neg, its length in *used.
number_form scan_plain(const char *s, size_t len, bool final, uint64_t *digits, int *count,
                       int *exp10, bool *neg, size_t *used)
{
    size_t i = 0;
    *neg = i < len && s[i] == '-';
    if (*neg)
        i++;
    uint64_t m = 0;
    const size_t int_start = i;
    while (i < len && is_digit(s[i]))
        m = m * 10 + static_cast<uint64_t>(s[i++] - '0');
    const size_t n_int = i - int_start;
    size_t n_frac = 0;
    if (i < len && s[i] == '.') {
        const size_t frac_start = ++i;
        while (i < len && is_digit(s[i]))
            m = m * 10 + static_cast<uint64_t>(s[i++] - '0');
        n_frac = i - frac_start;
    }
    long e = 0;
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        const bool e_neg = i < len && s[i] == '-';
        if (i < len && (s[i] == '+' || s[i] == '-'))
            i++;
        const size_t exp_start = i;
        while (i < len && is_digit(s[i])) {
            if (e < 100000)
                e = e * 10 + (s[i] - '0');
            i++;
        }
        if (i == exp_start && (i < len || final))
            return number_form::other;
        if (e_neg)
            e = -e;
    }
    if (i == len && !final)
        return number_form::cut;
    if (n_int == 0 || (i < len && !is_space(s[i])))
        return number_form::other;
    *digits = m;
    *count = n_int + n_frac > 19 ? 20 : static_cast<int>(n_int + n_frac);
    *exp10 = static_cast<int>(e - static_cast<long>(n_frac));
    *used = i;
    return number_form::plain;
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
        uint64_t digits = 0;
        int ndigits = 0, exp10 = 0;
        bool neg = false;
        size_t used = 0;
        const number_form form =
            pos == len ? (at_end ? number_form::other : number_form::cut)
                       : scan_plain(s, len - pos, at_end, &digits, &ndigits, &exp10, &neg, &used);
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
            // Digits and power of ten both exact: one rounding, as strtod's.
            if (ndigits <= 19 && digits <= (uint64_t(1) << 53) && exp10 >= -22 && exp10 <= 22) {
                double v = static_cast<double>(digits);
                v = exp10 >= 0 ? v * kExactPow10[exp10] : v / kExactPow10[-exp10];
                x[count++] = neg ? -v : v;
                pos += used;
                continue;
            }
            double v = 0.0;
            const std::from_chars_result r = std::from_chars(s, s + used, v);
            if (r.ec == std::errc() && r.ptr == s + used) {
                x[count++] = v;
                pos += used;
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
