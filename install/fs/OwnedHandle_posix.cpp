/*
 * Closes through release(), so a second close finds nothing and succeeds.
 */
#include "OwnedHandle.h"

#include <unistd.h>

bool OwnedHandle::close()
{
    return ! isOpen() || ::close (release()) == 0;
}
