// The properties the fuzzer and the corpus replay check on one input. Both
// call CheckProperties, so a seed proves in every test run what the fuzzer
// searches for in a long run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelle::fuzz {

// Runs every property on the input and traps on the first violation, after
// printing what was violated and the input in hex.
void CheckProperties(const std::uint8_t *data, std::size_t size);

} // namespace tarvelle::fuzz
