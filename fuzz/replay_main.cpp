// The corpus replay: feeds every file of the given directories (or the given
// files) through the fuzzer's checks, without libFuzzer, so the normal and the
// sanitizer builds check the seeds in every test run.
#include "properties.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path &path)
{
    std::ifstream stream(path, std::ios::binary);
    std::vector<std::uint8_t> bytes {std::istreambuf_iterator<char>(stream),
                                     std::istreambuf_iterator<char>()};
    // An unreadable seed must not pass as the empty text.
    if (!stream.is_open() || stream.bad()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY_OR_FILE...\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int argument = 1; argument < argc; ++argument) {
        const std::filesystem::path path(argv[argument]);
        if (std::filesystem::is_directory(path)) {
            for (const auto &entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "no such file or directory: %s\n", argv[argument]);
            return 2;
        }
    }
    // An empty corpus would make the replay pass without checking anything.
    if (inputs.empty()) {
        std::fprintf(stderr, "no input files\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto &input : inputs) {
        std::fprintf(stderr, "%s\n", input.c_str());
        const std::vector<std::uint8_t> bytes = ReadBytes(input);
        tarvelle::fuzz::CheckProperties(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed, every property held\n", inputs.size());
    return 0;
}
