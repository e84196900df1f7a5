#pragma once
// The channel's commands and handlers over a test's context, for a part that
// reaches the channel's own controls (a tile's mute) where the test opens no
// editor: the same classes the editor host holds.

#include "channel/ChannelCommands.h"
#include "channel/ChannelHandlers.h"
#include "shell/ProcessorContext.h"

namespace olvo::test {

struct ChannelAround {
    explicit ChannelAround(ProcessorContext& context)
        : commands(ChannelCommandsSetup{.session = &context.session,
                                        .view = &context.view,
                                        .names = &context.language.names}),
          handlers(context.session, commands)
    {
    }

    ChannelCommands commands;
    ChannelHandlers handlers;
};

} // namespace olvo::test
