#pragma once
// The control gallery: every skinned control in its main states on one
// window, for visual review.

#include <QImage>
#include <QWidget>

#include <memory>

namespace olvo {

std::unique_ptr<QWidget> BuildGallery();
// The gallery as it is drawn, for saving.
QImage RenderGallery(QWidget& gallery);

} // namespace olvo
