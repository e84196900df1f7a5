/*
 * Keeps the process-wide text lookup, message sink and decimal-comma flag in file-scope variables
 * that the install functions overwrite and ScopedServices saves and restores. Every reader falls
 * back when nothing is installed: empty text, language 0, and for messages a line on stderr.
 */
#include "common/Services.h"

#include <cstdio>

namespace olvo {

namespace {
// The one documented accessor: main() installs, tests replace.
const TextLookup* gLookup = nullptr;
MessageSink* gSink = nullptr;
bool gDecimalComma = false;
} // namespace

void InstallTextLookup(const TextLookup* lookup) { gLookup = lookup; }
void InstallMessageSink(MessageSink* sink) { gSink = sink; }

void InstallDecimalComma(bool decimalComma) { gDecimalComma = decimalComma; }
bool DecimalCommaFlag() { return gDecimalComma; }

QString Text(const char* key) { return GetLanguageText(QString::fromLatin1(key)); }

QString GetLanguageText(const QString& key)
{
    return gLookup ? gLookup->Text(key) : QString();
}

int GetLanguageIndex() { return gLookup ? gLookup->LanguageIndex() : 0; }

int ShowMessage(const QString& text, const QString& title, MessageIcon icon,
                MessageButtons buttons)
{
    if (gSink) {
        return gSink->Show(MessageRequest{text, title, icon, buttons});
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    // Without a sink a yes/no question answers no and any other box answers OK, so a headless run
    // never confirms anything.
    return buttons == MessageButtons::YesNo ? kMessageNo : kMessageOk;
}

// Both previous pointers are saved before the swap, so nested scopes unwind correctly when they
// are destroyed in reverse order of creation.
ScopedServices::ScopedServices(const TextLookup* lookup, MessageSink* sink)
    : previousLookup_(gLookup), previousSink_(gSink)
{
    gLookup = lookup;
    gSink = sink;
}

ScopedServices::~ScopedServices()
{
    gLookup = previousLookup_;
    gSink = previousSink_;
}

} // namespace olvo
