// Shared by the fuzz targets: a private working directory, inputs written
// as files, and the give-ups of the fatal-error routine taken as a normal
// outcome.
#ifndef QLN_FUZZ_SUPPORT_H
#define QLN_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// read_file, directory_entries and the other file helpers of the tests.
#include "test_temp_dir.h"

// The process's working directory for fuzz inputs and outputs, made once
// under $TMPDIR (or /tmp); TMP and QLN_TMP point into it, so listing files
// and KORMA's channel file stay there too.
const std::string &fuzz_dir();

// Writes the input bytes to fuzz_dir()/rel and returns the full path.
std::string fuzz_write(const std::string &rel, const uint8_t *data, size_t size);

// Removes the files of dir; returns their names, sorted.
std::vector<std::string> fuzz_clear_dir(const std::string &dir);

// Creates fuzz_dir()/rel (one level) and returns its full path.
std::string fuzz_subdir(const std::string &rel);

// Runs fn(arg). A give-up inside it (qln_fatal: message, status -1) comes
// back here instead of ending the process: the files and descriptors it
// left open are closed and kFuzzGaveUp is returned; without one, kFuzzNoExit. Any other
// exit ends the fuzzer, as libFuzzer reports it: a finding.
const int kFuzzNoExit = 1000;
const int kFuzzGaveUp = -1;
int fuzz_call(void (*fn)(void *), void *arg);

// Aborts with a message when a check of the target fails.
void fuzz_require(bool ok, const char *what);

#endif
