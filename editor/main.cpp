// pcwen and tiwen: the same program, linked with the IBM PC or the TI Professional terminal
// layer.
#include "editor/commands.h"

int main(int argc, char** argv) { return editor::runEnvironment(argc, argv); }
