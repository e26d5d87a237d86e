#include "support/NoInotifyInstance.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> refusals{0};

}  // namespace

// Takes the place of the C library's wrapper for the code linked into a test program that uses
// NoInotifyInstance (shared libraries keep their own).
extern "C" int inotify_init1(int flags)
{
    if (refusals.load() > 0) {
        errno = EMFILE;
        return -1;
    }
    return int(::syscall(SYS_inotify_init1, flags));
}

NoInotifyInstance::NoInotifyInstance() { ++refusals; }

NoInotifyInstance::~NoInotifyInstance() { --refusals; }
