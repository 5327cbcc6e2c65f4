/*
 * Gives every fatal path one ending: the message is printed, then give_up flushes output, calls
 * the hook if one is set and exits with -1.
 */
#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "program_start.h"

namespace {

// Null means no hook; qln_set_fatal_hook replaces it.
void (*g_hook)() = nullptr;

[[noreturn]] void give_up()
{
    flush_standard_output();
    // The hook runs after the flush, so output is already out even when the hook never returns.
    if (g_hook != nullptr)
        g_hook();
    exit(-1);
}

} // namespace

void qln_fatal(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    give_up();
}

void qln_fatal_after_key(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    console_wait_key();
    give_up();
}

void qln_set_fatal_hook(void (*hook)())
{
    g_hook = hook;
}
