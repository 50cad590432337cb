#pragma once

#include "install/pass/InstallPass.h"

// The product archives the program carries in its own image, by format, with the digest
// lines the build wrote beside them: what the window and the command line install.
namespace CarriedArchives
{
InstallPass::Archives all();
}  // namespace CarriedArchives
