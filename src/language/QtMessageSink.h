#pragma once
// The message boxes of both programs on screen: main() installs one with
// InstallMessageSink. A box is modal and has no owner window; its title and
// text come from the caller (titles are language keys' texts too).

#include "common/Services.h"

namespace olvo {

class QtMessageSink final : public MessageSink {
public:
    // kMessageOk for an OK box; kMessageYes or kMessageNo for a yes/no box,
    // where closing it or pressing Escape answers no.
    int Show(const MessageRequest& request) override;
};

} // namespace olvo
