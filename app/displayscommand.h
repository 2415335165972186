#pragma once

// `morvane displays [--json]`: the displays kept under a name (DisplayProfile), with their
// port and options, and whether a `morvane serve` owns each now. argv[1] is the command word.
// Returns the exit status: 0 every display file was read, 1 wrong usage, 2 a file could not be
// used (said, naming its file, key and value).
int RunDisplaysCommand(int argc, char *argv[]);
