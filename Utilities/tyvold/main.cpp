#include "tyvold_run.h"

int main(int argc, char **argv)
{
    return tyvold_main(argc, argv);
}
