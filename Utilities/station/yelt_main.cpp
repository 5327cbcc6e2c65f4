/*
 * Calls program_start before anything else, then exits with yelt_main's result, which is 0 once
 * standard input ends.
 */
#include "program_start.h"
#include "yelt_run.h"

int main()
{
    program_start();
    return yelt_main();
}
