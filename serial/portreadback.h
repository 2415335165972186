#pragma once
#include "portsettings.h"

#include <optional>

// What the driver of an open tty descriptor is really set to. QSerialPort's getters only
// echo what was last asked of it, so this asks the kernel. Nothing when the descriptor
// can no longer be read (the device went away); errno then says why.
std::optional<PortSettings> ReadBackSettings(int fd);
