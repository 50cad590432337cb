#pragma once

// Where an archive lies. One in the program's own image has its pages handed back to the
// system as they are read (see ProgramImageInputStream).
enum class ArchiveMemory
{
    ordinary,
    programImage
};
