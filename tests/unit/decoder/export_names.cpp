// Prints the names the engine library must export, one a line, from the list
// of calls: the flat functions, their session forms and the session-only calls.
#include <cstdio>
#include <initializer_list>

#include "engine/engine_calls.h"

int main() {
    for (const char* name :
         {"init", "deinit", "Open", "SessionCreate", "SessionDestroy", "SessionOpen"}) {
        std::puts(name);
    }
#define TUNEBRIX_PRINT_CALL(name, parameters, arguments) \
    std::puts(#name);                                    \
    std::puts("Session" #name);
    TUNEBRIX_ENGINE_PLAYER_CALLS(TUNEBRIX_PRINT_CALL)
#undef TUNEBRIX_PRINT_CALL
#define TUNEBRIX_PRINT_SESSION_CALL(name, parameters, arguments) std::puts("Session" #name);
    TUNEBRIX_ENGINE_SESSION_CALLS(TUNEBRIX_PRINT_SESSION_CALL)
#undef TUNEBRIX_PRINT_SESSION_CALL
}
