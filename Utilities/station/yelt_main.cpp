#include "program_start.h"
#include "yelt_run.h"

int main()
{
    keep_standard_descriptors();
    return yelt_main();
}
