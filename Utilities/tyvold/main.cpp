/*
 * Runs program_start, then returns tyvold_main's status as the exit status.
 */
#include "program_start.h"
#include "tyvold_run.h"

int main(int argc, char **argv)
{
    program_start();
    return tyvold_main(argc, argv);
}
