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

// A worker builds something big out of many small blocks and some pictures (as a recogniser
// loads its model, or a card its images), lets it all go and ends; the growth it leaves, in
// kilobytes, before and after the free memory is handed back.
struct Growth {
    long kept = 0;
    long handedBack = 0;
};

Growth residentGrowthAfterAWorkersModel()
{
    IdleRelease::configureAllocator();
    const long before = residentKilobytes();
    // Its list of blocks is the main thread's: the worker's last frees are its own blocks.
    std::vector<void*> blocks(100'000 + 30);
    std::thread worker([&blocks] {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const size_t size = i < 100'000 ? 24 + i % 160 : 1024 * 1024;
            blocks[i] = std::malloc(size);
            std::memset(blocks[i], 1, size);
        }
        for (void* block : blocks) std::free(block);
    });
    worker.join();
    Growth growth;
    growth.kept = residentKilobytes() - before;
    IdleRelease::returnFreeMemory();
    growth.handedBack = residentKilobytes() - before;
    return growth;
}

}  // namespace

// Run in a process of its own: which heaps exist depends on every thread the process has had.
TEST(IdleReleaseDeathTest, AWorkersFreedModelStaysUntilHandedBackAndThenGoes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const Growth growth = residentGrowthAfterAWorkersModel();
            std::fprintf(stderr, "kept %ld kB, then %ld kB", growth.kept, growth.handedBack);
            // Kept for the next burst of work until handed back, and then gone.
            const bool kept = growth.kept > 35 * 1024;
            const bool handedBack = growth.handedBack >= 0 && growth.handedBack < 8 * 1024;
            std::exit(kept && handedBack ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
