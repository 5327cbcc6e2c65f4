#include "korma_run.h"

int main(int argc, char **argv)
{
    return korma_main(argc, argv);
}
