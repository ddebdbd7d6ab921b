// Entry point of the runner: everything happens in `Runner_Main`.
#include "runner/startup/Entry.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv); }
