#include "pallow_run.h"

int main(int argc, char **argv)
{
    return pallow_main(argc, argv);
}
