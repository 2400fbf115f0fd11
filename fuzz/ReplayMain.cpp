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
#include <memory>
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
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    // The target reads a buffer of exactly the file's size (a vector may hold
    // more than its size), so that AddressSanitizer sees a read beyond the
    // end; libFuzzer hands an empty input over with a valid pointer too.
    const std::unique_ptr<uint8_t[]> pInput(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), pInput.get());
    LLVMFuzzerTestOneInput(pInput.get(), bytes.size());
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
            // Unbuffered, so that the input a target aborts on is named.
            std::fprintf(stderr, "%s\n", file.c_str());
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
