#pragma once
// The main program's side of the hand-off file (link/HandOffCodec.h): its
// content collected from the session and the file written for the wizard.
//
// The file never carries a password: the administrator, user and program
// password bytes of the block are written as zeros.

#include "link/HandOffCodec.h"

#include <QString>

namespace olvo {

class DeviceSession;

// The file's content for the device's channel, from the session's images,
// with the password bytes zeroed.
HandOffContent CollectHandOff(const DeviceSession& session, int slot, int channel, int port, int32_t windowHandle,
                              int16_t language);

// Writes the file in place of any previous one, readable and writable by its
// owner only from the moment it exists; false when it could not be written
// (the previous file is then unchanged).
bool WriteHandOffFile(const QString& path, const HandOffContent& content);

} // namespace olvo
