// tunebrix-about [--screenshot FILE] [--face FILE]
#include "hosts/qt/about_command.h"

int main(int argc, char** argv) {
    return tunebrix::run_about_command(argc, argv);
}
