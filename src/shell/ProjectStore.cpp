/*
 * Sizes one slot's response curves through the device session.
 */
#include "shell/ProjectStore.h"

#include "shell/ProcessorContext.h"

namespace olvo {

void AllocateDeviceCurves(ProcessorContext& context, int slot)
{
    context.session.FitDeviceCurves(slot);
}

} // namespace olvo
