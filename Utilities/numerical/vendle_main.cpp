#include "vendle_run.h"

int main(int argc, char **argv)
{
    return vendle_main(argc, argv);
}
