// pcwen and tiwen: the same program, linked with the IBM PC or the TI Professional terminal
// layer.
#include "editor/commands.h"
#include "platform/bios/programend.h"

// A run ended deep inside (ProgramEnd) has unwound to here with its exit status.
int main(int argc, char** argv) {
    try {
        return editor::runEnvironment(argc, argv);
    } catch (const bios::ProgramEnd& end) {
        return end.status;
    }
}
