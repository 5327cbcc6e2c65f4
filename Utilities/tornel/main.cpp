#include "tornel_run.h"

int main(int argc, char **argv)
{
    return tornel_main(argc, argv);
}
