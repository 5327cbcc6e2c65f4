/*
 * Calls program_start, then returns orlune_main's status as the exit code.
 */
#include "orlune_run.h"
#include "program_start.h"

int main()
{
    program_start();
    return orlune_main();
}
