/*
 * Gives every settings page its shared helpers: the slot's admin and online tests through the
 * session, the message box, the page base's construction, the throttle hold on widgets, and
 * trimming of names stored by the device.
 */
#include "maintenance/SettingsPage.h"

#include "common/Services.h"
#include "maintenance/PasswordThrottle.h"
#include "shell/ProcessorContext.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace olvo {

// Any nonzero AdminFlag in the slot's work record counts as logged in.
bool SettingsPageContext::AdminLoggedIn() const { return session->Work(slot).AdminFlag != 0; }

bool SettingsPageContext::Online() const { return session->Device(slot).Active; }

void SettingsMessage(const QString& text, const char* titleKey, bool information)
{
    ShowMessage(text, GetLanguageText(QString::fromLatin1(titleKey)),
                information ? MessageIcon::Information : MessageIcon::Exclamation);
}

// The frame is the page's Qt parent, so the page is deleted with its frame; the context is kept as
// a copy.
SettingsPage::SettingsPage(const SettingsPageContext& context, QWidget* frame)
    : QObject(frame), context_(context), frame_(frame)
{
}

DeviceSession& SettingsPage::Session() const { return *context_.session; }

void HoldWhileThrottled(PasswordThrottle& throttle, int slot, std::vector<QWidget*> widgets, QObject* owner)
{
    const int wait = throttle.WaitLeftMs(slot);
    if (wait == 0) {
        return;
    }
    std::vector<QPointer<QWidget>> held;
    for (QWidget* w : widgets) {
        w->setEnabled(false);
        held.emplace_back(w);
    }
    // QPointer entries turn null when a widget is deleted during the wait, so only the widgets
    // still alive are enabled again; the timer is tied to owner and does not fire once owner is
    // gone.
    QTimer::singleShot(wait, owner, [held] {
        for (const QPointer<QWidget>& w : held) {
            if (w) {
                w->setEnabled(true);
            }
        }
    });
}

QString TrimmedText(const uint8_t* bytes, int length)
{
    QString text = QString::fromLatin1(reinterpret_cast<const char*>(bytes), length);
    while (text.startsWith(QLatin1Char(' '))) {
        text.remove(0, 1);
    }
    while (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
    }
    return text;
}

} // namespace olvo
