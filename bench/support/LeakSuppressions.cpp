// Built into every benchmark program. Under the leak checker, the programs that open SDL's window or
// sound keep its D-Bus connection until the process ends, by the library's design (SDL never calls
// dbus_shutdown()): not a leak of ours. Without the checker nothing reads this.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
