#pragma once

// `morvane serve --port DEVICE [SOURCE] [options]`: owns the display and shows what every
// producer hands it (`morvane send` through the local socket, HTTP with --http) until SIGTERM
// or Ctrl-C, going on when the device goes away. argv[1] is the command word. Returns the exit
// status: 0 ended by a signal, 1 wrong usage, 2 the initial picture could not be loaded, 3 the
// port, the local socket or the HTTP port could not be had.
int RunServeCommand(int argc, char *argv[]);
