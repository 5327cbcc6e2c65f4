#include "curdon_run.h"
#include "program_start.h"

int main(int argc, char **argv)
{
    keep_standard_descriptors();
    return curdon_main(argc, argv);
}
