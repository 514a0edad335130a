// jemalloc's settings for the programs linked with it (read by jemalloc at its start; the
// MALLOC_CONF environment variable still overrides them).
//
// A request makes and frees tens of thousands of small blocks, most of them in bursts: a form's
// fields, a sheet's rows and cells, a result's values, all freed at its end. With the default
// per-thread caches (at most 200 blocks of a size, and a clean-up every 64 KiB allocated) a
// burst overflows them, and the blocks go back to their arena and come again at the next
// request. Larger caches, cleaned up every 4 MiB, keep a worker's blocks for its next request:
// a timesheet save takes some 4 % fewer instructions, and the server holds 2 to 3 MiB more.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf =
    "tcache_nslots_small_max:2048,lg_tcache_nslots_mul:4,tcache_gc_incr_bytes:4194304";
}
