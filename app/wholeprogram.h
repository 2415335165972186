#pragma once
#include <QByteArray>

#include <optional>

// The program comes in two: `morvane` itself runs a send, which must reach the line quickly,
// with only the libraries a send needs; everything else (the window, the service, the virtual
// display, a port named by URL, a send a service may take) is the whole program's, in
// libexec, which `morvane` becomes in place (same process, same arguments) when asked for it.
namespace WholeProgram {

// The arguments as the program was started, before Qt took its own out of them.
void Remember(int argc, char *argv[]);

// Becomes the whole program with those arguments. input: what this program took from standard
// input, which the whole program reads again in its place. Returns only when it cannot, said,
// with the exit status.
int Become(const std::optional<QByteArray> &input = std::nullopt);

} // namespace WholeProgram
