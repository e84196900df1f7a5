#include "shell/ProjectStore.h"

#include "shell/ProcessorContext.h"

namespace olvo {

void AllocateDeviceCurves(ProcessorContext& context, int slot)
{
    context.responses.SizeDeviceCurves(slot, context.devices[slot].Present);
}

} // namespace olvo
