#pragma once

#include <cstdint>

// The system's handle to an open file or folder: a descriptor on POSIX, a HANDLE on
// Windows, held as the pointer it is so that no header needs <windows.h>.
#ifdef _WIN32
using NativeHandle = void*;

// INVALID_HANDLE_VALUE.
inline NativeHandle invalidNativeHandle()
{
    return reinterpret_cast<NativeHandle> (static_cast<std::intptr_t> (-1));
}
#else
using NativeHandle = int;

constexpr NativeHandle invalidNativeHandle()
{
    return -1;
}
#endif
