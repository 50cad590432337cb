#pragma once

#include "platform/NativeHandle.h"

#include <utility>

// The one owner of an open file or folder (a descriptor on POSIX, a HANDLE on Windows):
// it closes what it holds when it goes, and is moved but never copied, so no path
// through the code leaks a handle or closes one twice.
class OwnedHandle final
{
public:
    OwnedHandle() = default;
    explicit OwnedHandle (NativeHandle native) : value (native) {}

    OwnedHandle (OwnedHandle&& other) noexcept : value (std::exchange (other.value, invalidNativeHandle())) {}

    // What this held before goes with other.
    OwnedHandle& operator= (OwnedHandle&& other) noexcept
    {
        std::swap (value, other.value);
        return *this;
    }

    ~OwnedHandle() { close(); }

    OwnedHandle (const OwnedHandle&) = delete;
    OwnedHandle& operator= (const OwnedHandle&) = delete;

    NativeHandle get() const { return value; }
    bool isOpen() const { return value != invalidNativeHandle(); }

    // Hands the handle to an owner that closes it itself (fdopendir's stream).
    NativeHandle release() { return std::exchange (value, invalidNativeHandle()); }

    // Closes it now; false when the system says the close failed (errno says why).
    bool close();

private:
    NativeHandle value = invalidNativeHandle();
};
