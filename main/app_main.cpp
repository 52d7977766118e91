// The workstation program.
#include "main/Startup.h"

int main(int argc, char** argv) { return lv::RunWorkstation(argc, argv); }
