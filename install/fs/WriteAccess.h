#pragma once

#include <sys/stat.h>

// Who besides its owner may change what is in a file or folder: the group and "other" mode
// bits, and every entry of an access list (ACL) that grants write, as far as the list's
// mask lets it. A group counts whoever its members are, root's own group too: the rules
// here never ask who belongs to one. Root always may write, and is not counted.
namespace WriteAccess
{
// Whether a user other than the owner (and root) may write the item held open as fd,
// whose stat is info. A list that cannot be read counts as one that grants write.
bool othersMay (int fd, const struct stat& info);

// The same for the item at path, which is not a link.
bool othersMay (const char* path, const struct stat& info);
}  // namespace WriteAccess
