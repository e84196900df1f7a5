#pragma once
// How link frames travel between the main program and the wizard over the
// TCP stream. Every message is an envelope: kind (1 byte), number (4 bytes,
// big-endian), length (4 bytes, big-endian), then `length` bytes.
//
// - Hello (wizard -> main), first on every connection: number = the device
//   index the wizard serves (its client index), bytes = the start token the
//   main program put into the wizard's environment. A connection whose first
//   envelope is anything else, or carries another token, is closed without
//   an answer.
// - Request (wizard -> main): number = the request number (increasing per
//   connection, the first above 0), bytes = one link frame.
// - Answer (main -> wizard): number = the request's number, bytes = the
//   answer frame (possibly empty).
// - Notify (main -> wizard) and NotifyAnswer (wizard -> main): a
//   notification frame and its echo. Notifications are numbered from 1 on
//   each connection after its hello, rising; an echo carries the number of
//   the notification it answers.
//
// Shared by the server side and the wizard's client.

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace olvo {

enum class EnvelopeKind : uint8_t { Hello = 1, Request = 2, Answer = 3, Notify = 4, NotifyAnswer = 5 };

struct Envelope {
    EnvelopeKind kind = EnvelopeKind::Request;
    uint32_t number = 0;
    QByteArray bytes;
};

constexpr int kEnvelopeHeaderSize = 9;
// Larger than any frame of the link (a FIR upload is 1,542 bytes, a device
// pass-through at most 8 + 2,049); a longer length marks a broken stream.
constexpr uint32_t kEnvelopeMaxBytes = 8192;

// The environment variable through which the main program hands the start
// token to the wizard it starts, as hexadecimal text.
inline constexpr char kWizardTokenVariable[] = "OLVO_WIZARD_TOKEN";
constexpr int kWizardTokenBytes = 32;

QByteArray EncodeEnvelope(const Envelope& envelope);

// Collects stream bytes and hands out whole envelopes in order.
class EnvelopeReader {
public:
    void Append(const QByteArray& bytes) { buffer_.append(bytes); }
    // The next whole envelope; nothing while it is incomplete or when the
    // stream is broken (unknown kind, oversized length: Broken() is then true
    // and stays true).
    std::optional<Envelope> Next();
    bool Broken() const { return broken_; }

private:
    QByteArray buffer_;
    bool broken_ = false;
};

// A fresh random token from the system's secure generator.
QByteArray MakeWizardToken();
// Compares in time independent of where the tokens differ; false for an
// empty expected token.
bool TokensMatch(const QByteArray& expected, const QByteArray& presented);

} // namespace olvo
