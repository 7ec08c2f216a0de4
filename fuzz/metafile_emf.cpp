// Fuzz target of the EMF reader and player (seeds in fuzz/corpus/metafile_emf).
#include "metafile_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    varnex::fuzz::InitQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    varnex::fuzz::PlayAndConvert(data, size);
    return 0;
}
