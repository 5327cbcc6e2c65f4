// The name a message gives a file. A run that forms its results in a
// private directory and puts them in place at its end (KORMA's staging)
// declares it here, so that every failure message, the library's
// included, names the final file, never the private one.
#ifndef QLN_SHOWN_NAME_H
#define QLN_SHOWN_NAME_H

#include <string>

// From now on, a path inside the directory private (private + "/" + rest)
// is shown as final + "/" + rest. A second call for the same private
// directory replaces the first.
void show_private_dir_as(const std::string &private_dir, const std::string &final_dir);

// Forgets what show_private_dir_as said of private_dir.
void forget_private_dir(const std::string &private_dir);

// path as a message shows it: under its final name when it lies in a
// declared private directory, escaped as every echo is (printable_text).
std::string shown_name(const char *path);

#endif
