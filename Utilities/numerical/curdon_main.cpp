#include "curdon_run.h"

int main(int argc, char **argv)
{
    return curdon_main(argc, argv);
}
