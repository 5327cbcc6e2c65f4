#include "morrit_run.h"
#include "program_start.h"

int main(int argc, char **argv)
{
    keep_standard_descriptors();
    return morrit_main(argc, argv);
}
