// libFuzzer entry: every input the fuzzer makes goes through the same checks as
// the seeds of the corpus replay.
#include "properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tarvelle::fuzz::CheckProperties(data, size);
    return 0;
}
