/*
 * Runs the shared program setup, then returns pallow_main's status.
 */
#include "pallow_run.h"
#include "program_start.h"

int main(int argc, char **argv)
{
    program_start();
    return pallow_main(argc, argv);
}
