/*
 * Holds the FolderHandle code that both platforms share. This covers checking and making the
 * random 16-hex-digit names, and making a holder folder under such a name.
 */
#include "FolderHandle.h"

#include <algorithm>
#include <cerrno>

FolderHandle::FolderHandle (Native native) : handle (native)
{
}

bool FolderHandle::isUniqueChildName (const NativeName& name, const juce::String& prefix)
{
    const NativeName start (prefix);
    // The tail is read only after the size and prefix checks pass, because && stops at the first
    // false check.
    const auto* tail = name.bytes() + start.size();
    const auto isHex = [] (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };

    // With prefix "tmp-", a name must be exactly 20 bytes and end in lowercase hex, so uppercase
    // digits fail.
    return name.size() == start.size() + 16 && name.startsWith (start) && std::all_of (tail, tail + 16, isHex);
}

juce::String FolderHandle::randomHex()
{
    juce::uint8 bytes[8] {};

    if (! randomBytes (bytes, sizeof (bytes)))
        return {};

    // A group size of 0 puts no spaces between digits, so 8 bytes give 16 digits.
    return juce::String::toHexString (bytes, (int) sizeof (bytes), 0);
}

FolderHandle FolderHandle::makeHolder (const juce::String& prefix, juce::String& madeName, juce::String* whyNot) const
{
    // Another attempt only when a folder of that name exists already.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto suffix = randomHex();

        if (suffix.isEmpty())
        {
            // A failed random source gets an errno of its own, so the caller does not read a stale
            // value.
            errno = EIO;
            return {};
        }

        madeName = prefix + suffix;
        juce::String why;
        auto made = makeNewFolder (madeName, why);

        // The loop stops on success, on any error other than EEXIST, or when makeNewFolder has
        // explained a failed check.
        if (made.isOpen() || errno != EEXIST || why.isNotEmpty())
        {
            if (whyNot != nullptr)
                *whyNot = why;

            return made;
        }
    }

    errno = EEXIST;
    return {};
}
