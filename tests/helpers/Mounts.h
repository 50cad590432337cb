#pragma once

#include <juce_core/juce_core.h>

#include <catch2/catch_test_macros.hpp>

#include <cstdlib>
#include <unistd.h>

// Tests that mount things run as root in a private mount namespace of their own (see
// tests/CMakeLists.txt), so what they mount vanishes with the test process.
namespace Mounts
{
inline bool run (const juce::String& command)
{
    return std::system (("( " + command + " ) >/dev/null 2>&1").toRawUTF8()) == 0;
}

inline void require()
{
    if (geteuid() != 0 || ! run ("mount --make-rprivate /"))
        SKIP ("needs root in a private mount namespace");
}

inline juce::String quoted (const juce::File& f)
{
    return f.getFullPathName().quoted();
}

// A fresh 32 MiB ext4 image served at folder by fuse2fs, which cannot trade two items in one step.
inline bool mountExt4Image (const juce::File& image, const juce::File& folder)
{
    return run ("truncate -s 32M " + quoted (image) + " && mkfs.ext4 -q -F " + quoted (image) + " && fuse2fs "
                + quoted (image) + " " + quoted (folder) + " -o rw");
}
// A fresh 32 MiB ext4 image with 128-byte inodes, which keep no birth times, mounted at folder.
inline bool mountExt4WithoutBirthTimes (const juce::File& image, const juce::File& folder)
{
    return run ("truncate -s 32M " + quoted (image) + " && mkfs.ext4 -q -F -I 128 " + quoted (image)
                + " && mount -o loop " + quoted (image) + " " + quoted (folder));
}
}  // namespace Mounts
