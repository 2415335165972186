#include "handover.h"
#include "wholeprogram.h"

#include "serial/porturl.h"
#include "service/socketfolder.h"

#include <QFile>

namespace {

// Whether a service may own the device: its socket is there (one left by a service that
// ended is the whole program's to find out).
bool SocketThere(const QString &device)
{
    const SocketFolder::Folder folder = SocketFolder::Find(false);
    if (folder.path.isEmpty())
        return false;
    for (const QString &name : SocketFolder::DeviceNames(device)) {
        if (QFile::exists(SocketFolder::SocketPath(folder.path, name)))
            return true;
    }
    return false;
}

} // namespace

std::variant<std::unique_ptr<FrameTaker>, int> FindService(SendRequest &request, int, char *[])
{
    if (request.output)
        return std::unique_ptr<FrameTaker>();
    // Both need the network libraries, which this program does without; nothing has been
    // read or sent yet, so the whole program can start the command over.
    const QString device = DeviceToOpen(request);
    if (IsPortUrl(device) || SocketThere(device))
        return WholeProgram::Become(request.inputRead);
    return std::unique_ptr<FrameTaker>();
}
