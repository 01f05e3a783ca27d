// ThreadSanitizer's suppressions for the test programs that talk to the sound
// server, each with the reason it is not a race of ours. libpulse is not
// built for the sanitizer, so the sanitizer sees its memory accesses and
// locks only where they pass through intercepted calls, not the lock-free
// queues, atomics and wake-up pipes by which libpulse hands memory between a
// caller's thread and its main-loop threads. Only libpulse's own functions
// are named, so that a race in our callbacks or our locking still shows.
extern "C" const char* __tsan_default_suppressions() {
    return
        // Packet buffers, shared-memory ring channels and tag structures
        // travel between the main-loop threads of two connections in one
        // process (the mixer's and a test tone's) through libpulse's free
        // lists and atomics.
        "race:pa_packet_new_data\n"
        "race:pa_srbchannel_read\n"
        "race:pa_srbchannel_write\n"
        "race:pa_tagstruct_puts\n"
        "race:pa_iochannel_read_with_ancil_data\n"
        "race:pa_iochannel_write\n"
        // A libpulse mutex is allocated on the caller's thread while the
        // threaded main loop already runs, and reaches that loop through
        // libpulse's own queues: its first lock there looks like a race with
        // the allocation.
        "race:pa_mutex_lock\n";
}
