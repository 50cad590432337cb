/*
 * Tells from an item's access list, or from its mode bits where the file system keeps no lists,
 * whether anyone besides its owner and root may write it.
 */
#include "WriteAccess.h"

#include <acl/libacl.h>
#include <cerrno>
#include <sys/acl.h>

namespace
{
bool grantsWrite (acl_entry_t entry)
{
    acl_permset_t permissions = nullptr;
    return acl_get_permset (entry, &permissions) == 0 && acl_get_perm (permissions, ACL_WRITE) == 1;
}

acl_tag_t tagOf (acl_entry_t entry)
{
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    return acl_get_tag_type (entry, &tag) == 0 ? tag : ACL_UNDEFINED_TAG;
}

bool isOwnerOrRoot (acl_entry_t entry, uid_t owner)
{
    auto* user = static_cast<uid_t*> (acl_get_qualifier (entry));
    const auto is = user != nullptr && (*user == owner || *user == 0);
    acl_free (user);
    return is;
}

// Whether an entry but the owner's grants write; the mask limits every entry of the group class.
bool anyGrantsWrite (acl_t list, uid_t owner)
{
    acl_entry_t entry = nullptr;
    auto maskAllows = true;

    // The mask is found first, as it may come after the entries it limits.
    for (auto which = ACL_FIRST_ENTRY; acl_get_entry (list, which, &entry) == 1; which = ACL_NEXT_ENTRY)
        if (tagOf (entry) == ACL_MASK)
            maskAllows = grantsWrite (entry);

    for (auto which = ACL_FIRST_ENTRY; acl_get_entry (list, which, &entry) == 1; which = ACL_NEXT_ENTRY)
    {
        const auto tag = tagOf (entry);

        // The owner's entry and the mask itself never count, nor does any entry without write.
        if (tag == ACL_USER_OBJ || tag == ACL_MASK || ! grantsWrite (entry))
            continue;

        // "Other" lies outside the mask's reach, and an entry whose tag cannot be read counts as
        // granting write.
        if (tag == ACL_OTHER || tag == ACL_UNDEFINED_TAG)
            return true;

        // Named entries for the owner or root are ignored; a group entry counts, whoever belongs
        // to it.
        if (maskAllows && (tag != ACL_USER || ! isOwnerOrRoot (entry, owner)))
            return true;
    }

    return false;
}

// A list that cannot be read for any reason but ENOTSUP counts as granting write; only a list
// actually returned is freed.
bool judge (acl_t list, const struct stat& info)
{
    // A file system without access lists has the mode bits alone.
    if (list == nullptr)
        return errno != ENOTSUP || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;

    const auto granted = anyGrantsWrite (list, info.st_uid);
    acl_free (list);
    return granted;
}
}  // namespace

bool WriteAccess::othersMay (int fd, const struct stat& info)
{
    return judge (acl_get_fd (fd), info);
}

bool WriteAccess::othersMay (const char* path, const struct stat& info)
{
    return judge (acl_get_file (path, ACL_TYPE_ACCESS), info);
}
