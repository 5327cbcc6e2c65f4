#include "program_start.h"
#include "tyvold_run.h"

int main(int argc, char **argv)
{
    keep_standard_descriptors();
    return tyvold_main(argc, argv);
}
