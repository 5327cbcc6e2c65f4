// Shared by the fuzz targets: a private working directory, inputs written
// as files, and documented exits (status -1) taken as a normal outcome.
#ifndef QLN_FUZZ_SUPPORT_H
#define QLN_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

// The process's working directory for fuzz inputs and outputs, made once
// under $TMPDIR (or /tmp); TMP and QLN_TMP point into it, so listing files
// and KORMA's channel file stay there too.
const std::string &fuzz_dir();

// Writes the input bytes to fuzz_dir()/rel and returns the full path.
std::string fuzz_write(const std::string &rel, const uint8_t *data, size_t size);

// Creates fuzz_dir()/rel (one level) and returns its full path.
std::string fuzz_subdir(const std::string &rel);

// Runs fn(arg). An exit() inside it comes back here instead: the files it
// left open are closed and the status is returned. Without an exit the
// result is kFuzzNoExit. An exit with a status other than one of
// `allowed_status` is a finding: the target aborts.
const int kFuzzNoExit = 1000;
int fuzz_call(void (*fn)(void *), void *arg, int allowed_status = -1);

// Aborts with a message when a check of the target fails.
void fuzz_require(bool ok, const char *what);

#endif
