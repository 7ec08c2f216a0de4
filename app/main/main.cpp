/*
 * Passes the command line to the program's main routine and returns its exit code.
 */
#include "app/shell/program_main.h"

int main(int argc, char** argv) { return varnex::ProgramMain(argc, argv); }
