/*
 * Converts between the system's UTF-16 units and the held WTF-8 bytes through the Windows folder
 * helpers.
 */
#include "NativeName.h"

#include "platform/windows/WindowsFolders.h"

NativeName NativeName::fromWide (const wchar_t* units, size_t count)
{
    const auto bytes = WindowsFolders::wtf8 (units, count);
    return NativeName (bytes.data(), bytes.size());
}

std::wstring NativeName::wide() const
{
    return WindowsFolders::units (name);
}
