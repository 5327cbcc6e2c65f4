#include "program_start.h"
#include "zandor_run.h"

int main()
{
    keep_standard_descriptors();
    return zandor_main();
}
