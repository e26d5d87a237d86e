#include "foundation/IdleRelease.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

long residentKilobytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * 4 : -1;
}

// A worker that builds something big out of many small blocks (as a recogniser loads its model),
// lets it all go and ends; then the free memory is handed back.
long residentGrowthAfterAWorkersModel()
{
    IdleRelease::returnLargeBlocks();
    const long before = residentKilobytes();
    // Its list of blocks is the main thread's: the worker's last frees are its small blocks.
    std::vector<void*> blocks(300'000);
    std::thread worker([&blocks] {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const size_t size = 24 + i % 160;
            blocks[i] = std::malloc(size);
            std::memset(blocks[i], 1, size);
        }
        for (void* block : blocks) std::free(block);
    });
    worker.join();
    IdleRelease::returnFreeMemory();
    return residentKilobytes() - before;
}

}  // namespace

// Run in a process of its own: which heaps exist depends on every thread the process has had.
TEST(IdleReleaseDeathTest, AWorkersFreedModelGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const long growth = residentGrowthAfterAWorkersModel();
            std::fprintf(stderr, "kept %ld kB", growth);
            std::exit(growth >= 0 && growth < 8 * 1024 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
