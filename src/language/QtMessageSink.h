#pragma once
// The message boxes of both programs on screen: main() installs one with
// InstallMessageSink. A box is modal and has no owner window; its title and
// text come from the caller (titles are language keys' texts too).

#include "common/Services.h"

#include <memory>

class QMessageBox;

namespace olvo {

// The box Show shows: its buttons in the program's language, and at least as
// wide as its title needs, so that the title bar does not cut the title.
std::unique_ptr<QMessageBox> BuildMessageBox(const MessageRequest& request);

class QtMessageSink final : public MessageSink {
public:
    // kMessageOk for an OK box; kMessageYes or kMessageNo for a yes/no box,
    // where closing it or pressing Escape answers no.
    int Show(const MessageRequest& request) override;
};

} // namespace olvo
