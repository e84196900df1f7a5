#pragma once
// The two services that every layer of both programs reaches, down to the
// controls and the device link: the text of a language key and the message
// boxes. main() installs the real ones; a test installs fakes (see
// tests/support/FakeServices.h). Code below the windows reports through here
// and never opens a window itself, so it runs headless.

#include <QString>

namespace olvo {

class TextLookup {
public:
    virtual ~TextLookup() = default;
    // The text of a "Str..." key in the current language; empty when missing.
    virtual QString Text(const QString& key) const = 0;
    // The current language: 0 English, 1 Spanish (any other value reads as
    // English). Windows that choose between two fixed texts ask for it.
    virtual int LanguageIndex() const { return 0; }
};

enum class MessageIcon { None, Information, Exclamation, Critical, Question };
enum class MessageButtons { Ok, YesNo };

// Results as the programs' boxes leave them.
constexpr int kMessageOk = 1;
constexpr int kMessageYes = 6;
constexpr int kMessageNo = 7;

struct MessageRequest {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the box modally and returns kMessageOk, kMessageYes or kMessageNo.
    virtual int Show(const MessageRequest& request) = 0;
};

// Installing nullptr removes a service. Neither is owned.
void InstallTextLookup(const TextLookup* lookup);
void InstallMessageSink(MessageSink* sink);

// Empty text when no lookup is installed or the key is missing.
QString GetLanguageText(const QString& key);
// The same for a key written in the code ("StrOK").
QString Text(const char* key);
// The installed lookup's language; 0 (English) when none is installed.
int GetLanguageIndex();

// Without a sink the message goes to stderr and a yes/no box answers no.
int ShowMessage(const QString& text, const QString& title, MessageIcon icon,
                MessageButtons buttons = MessageButtons::Ok);

// The user's decimal separator is not "." (read once from the locale at
// start-up). Numbers are shown with it; typed numbers are parsed either way.
void InstallDecimalComma(bool decimalComma);
bool DecimalCommaFlag();

// Installs services for one scope and puts the previous ones back after it.
class ScopedServices {
public:
    ScopedServices(const TextLookup* lookup, MessageSink* sink);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    const TextLookup* previousLookup_;
    MessageSink* previousSink_;
};

} // namespace olvo
