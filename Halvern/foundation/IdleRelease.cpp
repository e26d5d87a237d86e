#include "foundation/IdleRelease.h"

#include <malloc.h>

IdleRelease::IdleRelease(Scheduler& scheduler, std::function<void()> release, double idle)
    : scheduler_(scheduler)
    , release_(std::move(release))
    , idle_(idle)
{
}

void IdleRelease::use()
{
    wait_ = scheduler_.after(idle_, [this] {
        ++releases_;
        if (release_) release_();
    });
}

void IdleRelease::returnFreeMemory() { malloc_trim(0); }

void IdleRelease::configureAllocator()
{
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimBytes);
    mallopt(M_ARENA_MAX, 1);
}
