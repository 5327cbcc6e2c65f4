#include "morrit_run.h"

int main(int argc, char **argv)
{
    return morrit_main(argc, argv);
}
