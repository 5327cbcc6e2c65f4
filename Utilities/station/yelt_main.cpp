#include "yelt_run.h"

int main()
{
    return yelt_main();
}
