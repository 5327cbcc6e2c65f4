/*
 * Calls program_start, then returns korma_main's status for the arguments as given.
 */
#include "korma_run.h"
#include "program_start.h"

int main(int argc, char **argv)
{
    program_start();
    return korma_main(argc, argv);
}
