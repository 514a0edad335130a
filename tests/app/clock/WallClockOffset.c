// Preloaded into a server program that a test starts: moves the process's wall clock by
// ZQ_CLOCK_OFFSET seconds (read once at load), and leaves the steady clocks as they are. It
// reads the kernel's clock through the system call itself, so it needs nothing at load time that
// could call back into it: the allocator of the program asks the time while it starts.
#define _GNU_SOURCE
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static long g_offset;

__attribute__((constructor)) static void ReadOffset(void) {
    const char* text = getenv("ZQ_CLOCK_OFFSET");
    if (text)
        g_offset = strtol(text, NULL, 10);
}

int clock_gettime(clockid_t clock, struct timespec* now) {
    const long rc = syscall(SYS_clock_gettime, clock, now);
    if (rc == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE))
        now->tv_sec += g_offset;
    return (int)rc;
}

int gettimeofday(struct timeval* restrict now, void* restrict zone) {
    (void)zone;
    struct timespec exact;
    if (clock_gettime(CLOCK_REALTIME, &exact) != 0)
        return -1;
    now->tv_sec = exact.tv_sec; // the C library declares it never null
    now->tv_usec = exact.tv_nsec / 1000;
    return 0;
}

time_t time(time_t* now) {
    struct timespec exact;
    if (clock_gettime(CLOCK_REALTIME, &exact) != 0)
        return (time_t)-1;
    if (now)
        *now = exact.tv_sec;
    return exact.tv_sec;
}
