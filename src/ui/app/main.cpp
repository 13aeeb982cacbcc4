// nimbrel: the window program.
#include "ui/main/window_program.h"

int main(int argc, char** argv) { return nimbrel::RunWindowProgram(argc, argv); }
