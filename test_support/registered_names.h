// Tests only: names as make_registered makes them (a stem, five letters or
// digits and their check character), to plant what a killed run leaves.
#ifndef QLN_REGISTERED_NAMES_H
#define QLN_REGISTERED_NAMES_H

#include <string>

#include "stop_cleanup.h"

// stem + five + the one character that registered_name takes; "" when
// none does (five is not five letters or digits).
inline std::string registered(const std::string &stem, const std::string &five)
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const size_t slash = stem.rfind('/');
    const size_t entry_stem = stem.size() - (slash == std::string::npos ? 0 : slash + 1);
    for (const char *c = chars; *c != '\0'; c++) {
        const std::string name = stem + five + *c;
        if (registered_name(name.substr(slash == std::string::npos ? 0 : slash + 1), entry_stem))
            return name;
    }
    return std::string();
}

#endif
