/*
 * Runs program_start first, then hands the arguments to tornel_main and exits with the value
 * tornel_main returns.
 */
#include "program_start.h"
#include "tornel_run.h"

int main(int argc, char **argv)
{
    program_start();
    return tornel_main(argc, argv);
}
