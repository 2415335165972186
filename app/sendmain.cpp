#include "sendcommand.h"
#include "wholeprogram.h"

#include <cstring>

// `morvane`: a send runs here, with only what it needs loaded; every other command, and the
// window, is the whole program's.
int main(int argc, char *argv[])
{
    WholeProgram::Remember(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "send") == 0)
        return RunSendCommand(argc, argv);
    return WholeProgram::Become();
}
