// reflow: the paragrapher, which writes a Halvern program again in standard layout.
#include "reflow/paragrapher.h"

int main(int argc, char** argv) { return reflow::runReflow(argc, argv); }
