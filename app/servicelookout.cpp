#include "handover.h"
#include "wholeprogram.h"

#include "serial/porturl.h"
#include "service/socketfolder.h"

std::variant<std::unique_ptr<FrameTaker>, int> FindService(SendRequest &request, int, char *[])
{
    if (request.output)
        return std::unique_ptr<FrameTaker>();
    // Both need the network libraries, which this program does without; nothing has been
    // read or sent yet, so the whole program can start the command over (and finds out whether
    // a socket there is a service's that still runs).
    const QString device = DeviceToOpen(request);
    if (IsPortUrl(device) || !SocketFolder::SocketsThere(device).isEmpty())
        return WholeProgram::Become(request.inputRead);
    return std::unique_ptr<FrameTaker>();
}
