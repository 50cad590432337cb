/*
 * Closes through release() and reports success whatever the platform call did.
 */
#include "OwnedHandle.h"

#include "platform/windows/WindowsFolders.h"

bool OwnedHandle::close()
{
    WindowsFolders::close (release());
    return true;
}
