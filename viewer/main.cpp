/*
 * Hands the command line to RunViewer and exits with its result.
 */
#include "viewer/Startup.h"

int main(int argc, char** argv) {
    return RunViewer(argc, argv);
}
