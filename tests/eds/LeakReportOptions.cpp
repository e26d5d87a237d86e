// The calendar and address book servers' client libraries and GLib are built without frame
// pointers, so the sanitizer's quick unwinder stops at the first frame inside them and a leak
// report shows nothing of who made the block. The full unwinder follows them to the thread that
// did, which is what tools/lsan.supp tells the libraries' own leaks from ours by. Options given
// in ASAN_OPTIONS still win; outside a sanitizer build nothing asks for these.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
