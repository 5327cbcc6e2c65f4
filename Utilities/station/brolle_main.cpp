/*
 * Runs program_start, then returns brolle_main's status as the exit status.
 */
#include "brolle_run.h"
#include "program_start.h"

int main()
{
    program_start();
    return brolle_main();
}
