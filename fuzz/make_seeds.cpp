// Writes the seed corpora of the fuzz targets: make_seeds DIR.
#include <cstdio>

#include "fuzz_seeds.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        printf("usage: make_seeds DIR\n");
        return 2;
    }
    const int n = write_seed_corpora(argv[1]);
    if (n < 0) {
        printf("pb to write the seeds in %s\n", argv[1]);
        return 1;
    }
    printf("%d seed files in %s\n", n, argv[1]);
    return 0;
}
