/*
 * Runs the shared program setup, then returns vendle_main's status.
 */
#include "program_start.h"
#include "vendle_run.h"

int main(int argc, char **argv)
{
    program_start();
    return vendle_main(argc, argv);
}
