#include "orlune_run.h"

int main()
{
    return orlune_main();
}
