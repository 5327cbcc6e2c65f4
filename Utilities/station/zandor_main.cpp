/*
 * Calls program_start before anything else, then exits with zandor_main's result; a missing or
 * refused file gives status 255.
 */
#include "program_start.h"
#include "zandor_run.h"

int main()
{
    program_start();
    return zandor_main();
}
