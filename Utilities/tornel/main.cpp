#include "program_start.h"
#include "tornel_run.h"

int main(int argc, char **argv)
{
    keep_standard_descriptors();
    return tornel_main(argc, argv);
}
