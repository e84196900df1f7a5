#pragma once
// The wizard's picture store (frmImages of the wizard): the tool-bar
// images, the plot-count images on and off, the busy pictures, the panels'
// open/close pictures, the link pictures of the listen page and the
// window's icon, drawn in the controls' look (light grey strokes, orange
// accents on the dark bar).

#include <QIcon>
#include <QPixmap>

namespace olvo::wizard {

// ImageBtn(i): 1 store in session, 2 upload, 3 new session, 4 settings,
// 6 save project, 7 load project. Sized for a side of `pixels`.
QPixmap ToolImage(int index, int pixels);
// ImgPlotOn(j) / ImgPlotOff(j): j + 1 stacked plots.
QPixmap PlotViewImage(int index, bool on, int pixels);
// The busy picture: 0 idle, 1..8 the running steps.
QPixmap BusyImage(int step, int pixels);
// ImageEdit(0) an open panel, ImageEdit(1) a closed one.
QPixmap PanelImage(bool open, int pixels);
// ImageBypLink(0) not linked, (1) linked.
QPixmap LinkImage(bool linked, int pixels);
// The check picture of an option: ticked or not.
QPixmap CheckImage(bool ticked, int pixels);
QIcon WindowIcon();

} // namespace olvo::wizard
