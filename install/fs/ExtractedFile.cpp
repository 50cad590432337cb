/*
 * Wraps the native handle that FolderHandle::createFile returns in an OwnedHandle.
 */
#include "ExtractedFile.h"

ExtractedFile::ExtractedFile (Native native) : handle (native)
{
}
