// printf's formatting of KORMA's tables and logs, faster: the conversions
// %d, %i, %s, %c, %f, %e and %E (with flags, width and precision) are
// formatted here, every number exactly as printf formats it; any other
// conversion, and any number this cannot place exactly (a rounding tie,
// a magnitude out of its range, nan or inf), is handed to snprintf.
#ifndef KORMA_FORMAT_H
#define KORMA_FORMAT_H

#include <cstdarg>
#include <cstdio>
#include <string>

// Appends the formatted text to *out.
void format_appendv(std::string *out, const char *format, va_list ap);
void format_append(std::string *out, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// fprintf and printf through the formatter above (one fwrite a call).
void format_file(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
void format_stdout(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Output gathered in a block of its own (64 KB, on the stack where the
// writer lives) and handed to f one block at a time: long columns of
// numbers go out in few writes and allocate nothing.
class block_writer {
public:
    explicit block_writer(FILE *f) : f_(f) {}
    ~block_writer() { flush(); }
    block_writer(const block_writer &) = delete;
    block_writer &operator=(const block_writer &) = delete;

    // Room for n more bytes (n at most 256), to be filled, then counted
    // with used().
    char *room(size_t n)
    {
        if (len_ + n > sizeof buf_)
            flush();
        return buf_ + len_;
    }
    void used(size_t n) { len_ += n; }
    void push_back(char c) { *room(1) = c, len_++; }
    void flush()
    {
        if (len_ > 0)
            fwrite(buf_, 1, len_, f_);
        len_ = 0;
    }

private:
    FILE *f_;
    char buf_[65536];
    size_t len_ = 0;
};

#endif
