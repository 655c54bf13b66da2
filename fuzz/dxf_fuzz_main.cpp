// libFuzzer entry: see docs/testing.md for building and running it.
#include "dxf_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    dxffuzz::checkDxf(data, size);
    return 0;
}
