/*
 * Keeps a list of private and final directory pairs, searched in the order they were declared.
 * shown_name rewrites a path under the first private directory it lies in, then escapes it with
 * printable_text.
 */
#include "shown_name.h"

#include <cstring>
#include <utility>
#include <vector>

#include "text_fields.h"

namespace {

// Private directories and the final directories they stand for.
std::vector<std::pair<std::string, std::string>> &declared()
{
    static std::vector<std::pair<std::string, std::string>> dirs;
    return dirs;
}

} // namespace

void show_private_dir_as(const std::string &private_dir, const std::string &final_dir)
{
    // Removing the old pair first keeps each private directory in the list at most once, so a new
    // final name replaces the old one.
    forget_private_dir(private_dir);
    declared().emplace_back(private_dir, final_dir);
}

void forget_private_dir(const std::string &private_dir)
{
    auto &dirs = declared();
    for (size_t i = 0; i < dirs.size(); i++)
        if (dirs[i].first == private_dir) {
            dirs.erase(dirs.begin() + static_cast<long>(i));
            return;
        }
}

std::string shown_name(const char *path)
{
    for (const auto &d : declared()) {
        const std::string &dir = d.first;
        // The byte after the prefix must be '/': "dir1234/x" does not match "dir123", and the bare
        // directory itself is shown as it stands.
        if (strncmp(path, dir.c_str(), dir.size()) == 0 && path[dir.size()] == '/')
            return printable_text((d.second + (path + dir.size())).c_str());
    }
    return printable_text(path);
}
