/*
 * Builds the context. Members start in declaration order, so settings are loaded before the
 * session takes their address.
 */
#include "shell/ProcessorContext.h"

#include <utility>

namespace olvo {

ProcessorContext::ProcessorContext(QString programFolder, DeviceRequester* requester)
    : settings(LoadProgramSettings(programFolder)),
      session(DeviceSessionSetup{.settings = &settings, .passwords = &passwords, .groups = &store, .requester = requester}),
      programFolder_(std::move(programFolder))
{
}

} // namespace olvo
