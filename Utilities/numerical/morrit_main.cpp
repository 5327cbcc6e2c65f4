/*
 * Calls program_start first, then exits with morrit_main's result for the command-line arguments.
 */
#include "morrit_run.h"
#include "program_start.h"

int main(int argc, char **argv)
{
    program_start();
    return morrit_main(argc, argv);
}
