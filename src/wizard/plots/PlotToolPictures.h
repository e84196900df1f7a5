#pragma once
// The pictures of the wizard plots' tool bars and trace selectors, drawn in
// the wizard's dark look. Element numbers as the picture store gives them:
// 0 released, 1 pressed or selected, 2 disabled; the shift tool has 0/1 for
// a Y shift, 2/3 for an X shift and 4 disabled; the limit-box frame has 0
// and the disabled looks 3 and 4; the tick box 0 unticked, 1 ticked; the
// collapse picture 0 expanded (a minus bar), 1 collapsed (two squares).

#include <QPixmap>
#include <QSize>

namespace olvo {

enum class PlotTool {
    Log,          // ImageLog
    Lin,          // ImageLin
    Undo,         // ImageUndo
    Redo,         // ImageRedo
    ToOriginal,   // ImageToOriginal
    Zoom,         // ImageZoom
    Adapt,        // ImageAdapt
    ZoomMeno,     // ImageZoomMeno
    ZoomPiu,      // ImageZoomPiu
    Shift,        // ImageShift
    Text,         // ImageText: the frame behind a limit box
    Check,        // ImgCheck: a selector row's tick box
    Edit,         // ImageEdit: the selector's collapse picture
    PlotType,     // the plot-kind selector behind the title
};

// The tool bar pictures are 18 x 18; the tick box 13 x 13, the collapse
// picture 12 x 12. `size` overrides the default (the frames and the kind
// selector take their control's size).
QPixmap PlotToolPicture(PlotTool tool, int element, QSize size = QSize());
QSize PlotToolPictureSize(PlotTool tool);

} // namespace olvo
