// Linked into a program built with -finstrument-functions (LUMEVA_RECORD_FUNCTIONS=ON): notes
// each of the program's functions the first time it runs and, once LUMEVA_RECORD_SECONDS have
// passed, writes their offsets in the program file, in the order they first ran, to
// LUMEVA_RECORD_FUNCTIONS_TO. tools/order-functions.sh names them and orders the program's
// code with them.
//
// Everything here runs inside every call of the program, on any thread, so it calls nothing the
// compiler instruments: compiler built-ins and the C library only.

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define NOT_RECORDED __attribute__((no_instrument_function))

namespace {

constexpr unsigned kSlotBits = 21;
constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;

// An open-addressing set of the functions seen, and the same functions in the order they came.
std::uintptr_t seen[kSlots];
std::uintptr_t firstRuns[kSlots];
std::size_t firstRunCount = 0;

NOT_RECORDED void note(std::uintptr_t function)
{
    std::size_t slot = (function * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits);
    for (std::size_t probes = 0; probes < kSlots; ++probes, slot = (slot + 1) & (kSlots - 1)) {
        std::uintptr_t found = __atomic_load_n(&seen[slot], __ATOMIC_RELAXED);
        if (found == function) return;
        if (found != 0) continue;
        if (__atomic_compare_exchange_n(&seen[slot], &found, function, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
            const std::size_t index = __atomic_fetch_add(&firstRunCount, 1, __ATOMIC_RELAXED);
            if (index < kSlots) __atomic_store_n(&firstRuns[index], function, __ATOMIC_RELAXED);
            return;
        }
        if (found == function) return;
    }
}

NOT_RECORDED void* writeWhenDue(void*)
{
    const char* seconds = std::getenv("LUMEVA_RECORD_SECONDS");
    sleep(seconds ? static_cast<unsigned>(std::atoi(seconds)) : 10U);
    const char* path = std::getenv("LUMEVA_RECORD_FUNCTIONS_TO");
    Dl_info program{};
    if (!path || !dladdr(reinterpret_cast<void*>(&writeWhenDue), &program)) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(program.dli_fbase);
    std::FILE* out = std::fopen(path, "w");
    if (!out) return nullptr;
    std::size_t count = __atomic_load_n(&firstRunCount, __ATOMIC_RELAXED);
    if (count > kSlots) count = kSlots;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uintptr_t function = __atomic_load_n(&firstRuns[i], __ATOMIC_RELAXED);
        if (function > base) std::fprintf(out, "%zx\n", static_cast<std::size_t>(function - base));
    }
    std::fclose(out);
    return nullptr;
}

NOT_RECORDED __attribute__((constructor)) void startRecording()
{
    pthread_t writer;
    if (pthread_create(&writer, nullptr, writeWhenDue, nullptr) == 0) pthread_detach(writer);
}

}  // namespace

extern "C" NOT_RECORDED void __cyg_profile_func_enter(void* function, void*)
{
    note(reinterpret_cast<std::uintptr_t>(function));
}

extern "C" NOT_RECORDED void __cyg_profile_func_exit(void*, void*) {}
