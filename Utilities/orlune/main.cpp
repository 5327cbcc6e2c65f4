#include "orlune_run.h"
#include "program_start.h"

int main()
{
    keep_standard_descriptors();
    return orlune_main();
}
