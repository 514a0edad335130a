// The ODBC driver manager, the drivers and the character-set converters they open keep some
// allocations of their own for the life of the process, and unload before the leak check runs,
// which then cannot tell whose they are. Keep them loaded and leave their allocations out of
// the sanitizer's leak report, so that it reports ours. Sanitizer support, not a test: the
// "Db" of its name puts it into the live-database test program, which loads the drivers.
#include <dlfcn.h>

namespace {

struct KeepDriversLoaded {
    KeepDriversLoaded() {
        const char* const libraries[] = {
            "libodbc.so.2",
            "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
            "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so",
            "/usr/lib/x86_64-linux-gnu/gconv/UTF-16.so",
        };
        for (const char* library : libraries)
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
    }
} keepDriversLoaded;

} // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libodbc.so\n"
           "leak:libsqlite3odbc\n"
           "leak:psqlodbcw.so\n"
           "leak:libsqlite3.so\n"
           "leak:libpq.so\n"
           "leak:UTF-16.so\n"
           "leak:libgssapi_krb5.so\n"
           "leak:libcrypto.so\n";
}
