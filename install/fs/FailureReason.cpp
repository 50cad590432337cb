/*
 * Turns an errno value into a plain sentence that names the path. The codes an install most often
 * meets get their own wording, and any other code falls back to the C library's message.
 */
#include "FailureReason.h"

#include <cerrno>
#include <cstring>

juce::String FailureReason::ofError (int error, const juce::String& path)
{
    switch (error)
    {
        case EROFS: return path + " is read-only";
        case ENOSPC:
#ifdef EDQUOT
        // EDQUOT is defined only on some systems, and a full quota is reported the same way as a
        // full disk.
        case EDQUOT:
#endif
            return "no space left on the disk that holds " + path;
        case EACCES:
        case EPERM: return "permission denied: " + path;
        case ENOTDIR: return path + " is a file, not a folder";
        case ELOOP: return "too many links on the way to " + path;
        case EBUSY: return path + " is in use (a mount point or a busy file)";
        case ENOENT: return path + " does not exist";
        case EXDEV: return path + " lies on another file system";
        case EIO: return "the disk failed to read or write " + path;
        case ETIMEDOUT:
            return path + " could not be removed in the time a removal has (it is very large, or something keeps adding "
                          "to it); what is left stays";
        default: break;
    }

    // The library's message is lower-cased so it reads like the cases above, for example "no such
    // device: /path".
    return juce::String (std::strerror (error)).toLowerCase() + ": " + path;
}
