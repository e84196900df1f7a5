#pragma once
// The connect of one device as the connect dialog runs it: the session's
// connect (session/DeviceConnect.h) with the questions it asks put to the
// user in message boxes, and the program's own records of the outcome (the
// usage lock, the LAN devices the user has been told about).

#include "session/DeviceConnect.h"

#include <QString>

namespace olvo {

class ProcessorContext;

// The message key of a code in single-device mode; empty for none.
QString ConnectMessageKey(ConnectCode code);

class DeviceConnector {
public:
    explicit DeviceConnector(ProcessorContext& context);

    // True when the device is connected and transferred (or was active already).
    bool SendConnectDevice(int slot, ConnectDirection direction);
    ConnectCode Result() const { return result_; }

private:
    ProcessorContext& context_;
    ConnectCode result_ = ConnectCode::Ok;
};

} // namespace olvo
