// lexgram: the first pass of the Halvern compiler.
#include "lexgram/pass.h"

int main(int argc, char** argv) { return lexgram::runLexgram(argc, argv); }
