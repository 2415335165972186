#pragma once

// `morvane decode [STREAM] [--size WxH] [--invert] [-o OUT.png] [--show]`: reads a byte stream
// as the device would and writes each frame as a picture as soon as the frame ends, so memory
// stays the same however long the stream; --show prints each frame in braille on standard
// error. argv[1] is the command word. Returns the
// exit status: 0 a clean stream, 5 decoded with findings (or no frame at all), 1 wrong
// usage, 2 the stream could not be read or a picture could not be written.
int RunDecodeCommand(int argc, char *argv[]);
