/*
 * Calls program_start first, then exits with curdon_main's result for the command-line arguments.
 */
#include "curdon_run.h"
#include "program_start.h"

int main(int argc, char **argv)
{
    program_start();
    return curdon_main(argc, argv);
}
