// A plain driver for a fuzz target, so that any compiler builds it and the
// test suite replays inputs without libFuzzer: each argument is a folder,
// and every regular file in it is read and handed to LLVMFuzzerTestOneInput
// once, in name order. A target that finds a fault aborts; a folder that is
// missing or holds no file fails, so that a corpus never goes quietly unread.
//   ReplayFuzzX FOLDER...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace {

namespace fs = std::filesystem;

// The regular files of a folder, sorted; empty when it cannot be read.
std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            files.push_back(it->path());
    }
    if (error)
        files.clear();
    std::sort(files.begin(), files.end());
    return files;
}

bool Replay(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    // The target reads exactly the bytes of the file, in a buffer of their
    // size, so that AddressSanitizer sees a read beyond the end.
    std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    // libFuzzer hands an empty input over with a valid pointer too.
    static const uint8_t kEmpty = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &kEmpty : input.data(), input.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    std::size_t nTotal = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> files = FilesIn(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "%s: no input files\n", argv[i]);
            return 1;
        }
        for (const fs::path& file : files) {
            if (!Replay(file)) {
                std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
                return 1;
            }
        }
        nTotal += files.size();
    }
    std::printf("%zu inputs replayed\n", nTotal);
    return 0;
}
