#pragma once
// The channel's commands and handlers over a test's context, for a part that
// reaches the channel's own controls (a tile's mute) where the test opens no
// editor: the same classes the editor host holds.

#include "channel/ChannelCommands.h"
#include "channel/ChannelHandlers.h"
#include "channel/LatencyAlign.h"
#include "shell/ProcessorContext.h"

#include <vector>

namespace olvo::test {

// The latency link as a test sees it: the devices it was asked to check, in
// order.
struct LatencyChecks final : LatencyLink {
    void CheckLatencyLink(int slot) override { checked.push_back(slot); }
    std::vector<int> checked;
};

struct ChannelAround {
    explicit ChannelAround(ProcessorContext& context)
        : commands(ChannelCommandsSetup{.session = &context.session,
                                        .view = &context.view,
                                        .names = &context.language.names},
                   latency),
          handlers(context.session, commands)
    {
    }

    LatencyChecks latency;
    ChannelCommands commands;
    ChannelHandlers handlers;
};

} // namespace olvo::test
