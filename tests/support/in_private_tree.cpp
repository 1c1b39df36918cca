// Runs a command in a private software tree, as the tests have it: an empty
// tmpfs on /tmp/sw in a mount namespace of the command's own.  Exits 77,
// the reason on stderr, where the system allows none.
// usage: in_private_tree COMMAND [ARGUMENT]...
#include "private_tree.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: in_private_tree COMMAND [ARGUMENT]...\n", stderr);
        return 2;
    }
    const std::string why_not = enter_private_software_tree();
    if (!why_not.empty()) {
        std::fprintf(stderr, "in_private_tree: %s\n", why_not.c_str());
        return 77;
    }
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "in_private_tree: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
