#pragma once
// Test doubles for the language lookup and the message boxes: the lookup
// answers from a map, the sink records every box and answers as told.

#include "common/Services.h"

#include <QHash>
#include <QVector>

namespace olvo::test {

class FakeTextLookup : public TextLookup {
public:
    QHash<QString, QString> texts;
    QString Text(const QString& key) const override { return texts.value(key); }
};

class FakeMessageSink : public MessageSink {
public:
    QVector<MessageRequest> shown;
    int answer = kMessageOk;
    int Show(const MessageRequest& request) override
    {
        shown.push_back(request);
        return answer;
    }
};

// Sets the process-wide decimal-comma flag and restores it on leaving scope.
class DecimalCommaScope {
public:
    explicit DecimalCommaScope(bool comma) : previous_(DecimalCommaFlag()) { InstallDecimalComma(comma); }
    ~DecimalCommaScope() { InstallDecimalComma(previous_); }

private:
    bool previous_;
};

// Installs a fresh fake pair for the lifetime of a fixture.
struct FakeServices {
    FakeTextLookup lookup;
    FakeMessageSink messages;
    ScopedServices scope{&lookup, &messages};
};

} // namespace olvo::test
