#pragma once

// `morvane display [--size WxH] [--baud N] [--link PATH] [--save DIR] [--headless] [--invert]
// [--show]`:
// a stand-in for the device on a pseudo-terminal. argv[1] is the command word. Returns the
// exit status: 0 ended by a signal or the window's close, 1 wrong usage, 2 the
// pseudo-terminal, the link or the save folder could not be made, the link's path leads to a
// pseudo-terminal still in use, or a frame could not be saved.
int RunDisplayCommand(int argc, char *argv[]);
