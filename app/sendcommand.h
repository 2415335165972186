#pragma once

// `morvane send PICTURE [options]`: one frame of a picture to the serial port or a file,
// as the window would send it. argv[1] is the command word. Returns the exit status:
// 0 the whole frame was handed to the device, 1 wrong usage, 2 the picture could not be
// loaded, 3 the port (or output file) could not be opened or refused the settings, 4 the
// device went away during the send, 130 interrupted.
int RunSendCommand(int argc, char *argv[]);
