/*
 * Starts the program and returns Pelagon's status as the exit status.
 */
#include "viewer_app/pelagon_program.h"

int main(int argc, char** argv) {
    return pelagon::Pelagon(argc, argv);
}
