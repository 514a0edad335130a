#include "base/LocalTime.h"

VMutex& GetTimeMutex() {
    // Never destroyed: threads may still log while static objects are torn down.
    static VMutex* mutex = new VMutex;
    return *mutex;
}

std::tm ToLocalTime(std::time_t t) {
    std::tm local{};
    VScopedLock lock(GetTimeMutex());
    localtime_r(&t, &local);
    return local;
}
