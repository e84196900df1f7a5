#include "programs/FrmSavedInfo.h"

#include "controls/SkinCommon.h"

#include <QTimer>

namespace olvo {

namespace {

const QColor kNoticeBack(20, 20, 20);
const QColor kNoticeText(250, 160, 28);
constexpr double kLabelLeft = 60;
constexpr double kLabelTop = 60;

} // namespace

FrmSavedInfo::FrmSavedInfo(const QString& text, QPoint topLeft, QWidget* parent, int intervalMs)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), label1_(new SkinLabel(this)), timer1_(new QTimer(this))
{
    setModal(true);
    setWindowTitle(QStringLiteral("Info"));
    // Framed, so that it stands out over the editor's own dark pages.
    setObjectName(QStringLiteral("FrmSavedInfo"));
    setStyleSheet(QStringLiteral("#FrmSavedInfo { background-color: %1; border: 1px solid %2; }")
                      .arg(kNoticeBack.name(), kNoticeText.name()));

    label1_->SetTextColour(kNoticeText);
    label1_->SetFontPointSize(12);
    label1_->SetBold(true);
    label1_->SetAutoSize(true);
    label1_->SetCaption(text);
    label1_->move(TwipsToPixels(kLabelLeft), TwipsToPixels(kLabelTop));
    // The label's width as its caption made it, and 60 twips of margin on
    // either side beyond its left: the label's width plus 180 twips in all.
    const int width = TwipsToPixels(kLabelLeft + 60 + 60) + label1_->width();
    const int height = TwipsToPixels(2 * kLabelTop) + label1_->height();
    setFixedSize(width, height);
    move(topLeft);

    timer1_->setSingleShot(true);
    timer1_->setInterval(intervalMs);
    connect(timer1_, &QTimer::timeout, this, &QDialog::accept);
}

void FrmSavedInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    timer1_->start();
}

void ShowTimedNotice(const QString& text, QPoint topLeft, QWidget* parent, int intervalMs)
{
    FrmSavedInfo notice(text, topLeft, parent, intervalMs);
    notice.exec();
}

} // namespace olvo
