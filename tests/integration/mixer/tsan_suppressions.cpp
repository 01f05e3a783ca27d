// ThreadSanitizer's suppressions for these test programs. libpulse is not
// built for the sanitizer: its lock-free free lists and shared-memory
// channels hand memory between the main-loop threads of two connections in
// one process (the mixer's and the test tone's) through atomics the
// sanitizer cannot see. Only those buffer functions are named, so that a
// race in our own callbacks still shows.
extern "C" const char* __tsan_default_suppressions() {
    return "race:pa_packet_new_data\n"
           "race:pa_srbchannel_read\n"
           "race:pa_srbchannel_write\n"
           "race:pa_tagstruct_puts\n"
           "race:pa_iochannel_read_with_ancil_data\n"
           "race:pa_iochannel_write\n";
}
