#include "program_start.h"
#include "vendle_run.h"

int main(int argc, char **argv)
{
    keep_standard_descriptors();
    return vendle_main(argc, argv);
}
