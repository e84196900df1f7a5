#include "language/QtMessageSink.h"

#include "common/Services.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace olvo {

namespace {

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

int QtMessageSink::Show(const MessageRequest& request)
{
    const bool yesNo = request.buttons == MessageButtons::YesNo;
    QMessageBox box(BoxIcon(request.icon), request.title, request.text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    if (yesNo) {
        box.setEscapeButton(QMessageBox::No);
    }
    // The buttons speak the program's language, not the system's.
    const auto label = [&box](QMessageBox::StandardButton which, const char* key) {
        const QString text = GetLanguageText(QString::fromLatin1(key));
        if (QAbstractButton* button = box.button(which); button != nullptr && !text.isEmpty()) {
            button->setText(text);
        }
    };
    label(QMessageBox::Ok, "StrOK");
    label(QMessageBox::Yes, "StrYES");
    label(QMessageBox::No, "StrNO");
    const int answer = box.exec();
    if (!yesNo) {
        return kMessageOk;
    }
    return answer == QMessageBox::Yes ? kMessageYes : kMessageNo;
}

} // namespace olvo
