#include "korma_run.h"
#include "program_start.h"

int main(int argc, char **argv)
{
    keep_standard_descriptors();
    return korma_main(argc, argv);
}
