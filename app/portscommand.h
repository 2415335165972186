#pragma once

// `morvane ports [--json]`: the serial ports of this machine and whether this user may open
// each. argv[1] is the command word. Returns 0, or 1 on wrong usage.
int RunPortsCommand(int argc, char *argv[]);
