#include "language/QtMessageSink.h"

#include "common/Services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace olvo {

namespace {

// Room in a title bar beside the title: its icon and its buttons.
constexpr int kTitleBarButtons = 120;

QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageRequest& request)
{
    const bool yesNo = request.buttons == MessageButtons::YesNo;
    auto box = std::make_unique<QMessageBox>(BoxIcon(request.icon), request.title, request.text,
                                             yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    if (yesNo) {
        box->setEscapeButton(QMessageBox::No);
    }
    // The buttons speak the program's language, not the system's.
    const auto label = [&box](QMessageBox::StandardButton which, const char* key) {
        const QString text = GetLanguageText(QString::fromLatin1(key));
        if (QAbstractButton* button = box->button(which); button != nullptr && !text.isEmpty()) {
            button->setText(text);
        }
    };
    label(QMessageBox::Ok, "StrOK");
    label(QMessageBox::Yes, "StrYES");
    label(QMessageBox::No, "StrNO");
    // The box sizes itself to its text; a longer title would be cut by the
    // title bar. A spacer as wide as the title (in the title bar's bold type,
    // with room for the bar's buttons) holds the box open.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(request.title) + kTitleBarButtons;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    return box;
}

int QtMessageSink::Show(const MessageRequest& request)
{
    const std::unique_ptr<QMessageBox> box = BuildMessageBox(request);
    const int answer = box->exec();
    if (request.buttons != MessageButtons::YesNo) {
        return kMessageOk;
    }
    return answer == QMessageBox::Yes ? kMessageYes : kMessageNo;
}

} // namespace olvo
