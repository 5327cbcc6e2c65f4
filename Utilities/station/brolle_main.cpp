#include "brolle_run.h"

int main()
{
    return brolle_main();
}
