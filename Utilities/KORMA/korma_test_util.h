// Tests only: SAC alphanumeric trace files built field by field, printed
// output captured, and the KORMA program run as a subprocess.
#ifndef KORMA_TEST_UTIL_H
#define KORMA_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "captured_output.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"

#endif
