/*
 * Builds the table of archives the program carries, one entry per format, each pairing an embedded
 * zip and its size with its digest text and marking both as held in the program image.
 */
#include "CarriedArchives.h"

#include "BinaryData.h"

InstallPass::Archives CarriedArchives::all()
{
    using namespace BinaryData;
    constexpr auto inImage = ArchiveMemory::programImage;

    InstallPass::Archives archives;
    archives[Format::VST3] = { vst3_zip, (size_t) vst3_zipSize, { vst3_sha256, (size_t) vst3_sha256Size }, inImage };
    archives[Format::CLAP] = { clap_zip, (size_t) clap_zipSize, { clap_sha256, (size_t) clap_sha256Size }, inImage };
    archives[Format::AAX] = { aax_zip, (size_t) aax_zipSize, { aax_sha256, (size_t) aax_sha256Size }, inImage };
    return archives;
}
