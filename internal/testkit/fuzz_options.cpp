// The sanitizers' settings of every fuzz target. The default quarantine of freed memory (256 MiB) keeps
// each input's allocations from reusing the last one's, so that every input pays for fresh pages in the
// kernel; 32 MiB still holds all that one input frees, so a use after free within an input is caught.
// Freed pages are kept rather than handed back to the system every few seconds: each input would fault
// them in again.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1";
}
