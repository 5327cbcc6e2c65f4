#include "zandor_run.h"

int main()
{
    return zandor_main();
}
