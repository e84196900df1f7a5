/*
 * Writes and reads the backup file. It holds a format word, the current program's protected mark,
 * the system image block, its work record and a reserved block, then the same mark, block, work
 * record and reserved block for each program. Every block is packed with BlockCodecObject and
 * preceded by two int32 values, packed size - 1 and plain size - 1. Reader keeps only the first
 * fault and refuses all later reads, so ReadBackupFile can issue each read in turn and check once
 * at the end. A file is returned only when no read failed and no byte is left over.
 */
#include "maintenance/BackupFile.h"

#include "common/WholeFile.h"
#include "device/RecordStream.h"
#include "platform/BlockCodecObject.h"

#include <algorithm>
#include <cstring>

namespace olvo {

namespace {

const uint8_t* Data(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

void WriteBlock(RecordWriter& out, const uint8_t* plain, int size)
{
    const QByteArray packed =
        BlockCodecObject::Encode(QByteArray(reinterpret_cast<const char*>(plain), static_cast<qsizetype>(size)));
    // Both lengths are stored as last indexes: 100 plain bytes packed to 100 give 99 and 99.
    out.I32(static_cast<int32_t>(packed.size() - 1));
    out.I32(static_cast<int32_t>(size - 1));
    out.Bytes(Data(packed), static_cast<size_t>(packed.size()));
}

void WriteReserved(RecordWriter& out)
{
    // The zero buffer is built once and shared by every reserved block.
    static const std::vector<uint8_t> zeros(kBackupReservedBlockSize, 0);
    WriteBlock(out, zeros.data(), kBackupReservedBlockSize);
}

// Reads the file front to back; the first fault stops every later read.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : in_(Data(bytes), static_cast<size_t>(bytes.size())) {}

    bool Failed() const { return error_ != BackupReadError::None; }
    BackupReadError Error() const { return error_; }
    void Fail(BackupReadError error)
    {
        // A later fault never overwrites the first one.
        if (!Failed()) {
            error_ = error;
        }
    }

    bool Word(int16_t& v) { return Take(in_.I16(v)); }
    bool Mark(bool& v)
    {
        uint8_t b = 0;
        v = false;
        if (!Take(in_.U8(b))) {
            return false;
        }
        v = b != 0;  // any value but 0 marks a protected program
        return true;
    }

    // A block of `size` plain bytes into `out` (nullptr: read past it).
    bool Block(int size, uint8_t* out)
    {
        int32_t packedLast = 0, plainLast = 0;
        if (!Take(in_.I32(packedLast)) || !Take(in_.I32(plainLast))) {
            return false;
        }
        // The packing keeps the length, so both indexes name the block's size.
        if (plainLast != size - 1 || packedLast != size - 1) {
            Fail(BackupReadError::Damaged);
            return false;
        }
        QByteArray packed(size, '\0');
        if (!Take(in_.Bytes(reinterpret_cast<uint8_t*>(packed.data()), static_cast<size_t>(size)))) {
            return false;
        }
        // With nullptr the packed bytes are consumed but not decoded.
        if (out != nullptr) {
            const QByteArray plain = BlockCodecObject::Decode(packed);
            std::memcpy(out, plain.constData(), static_cast<size_t>(size));
        }
        return true;
    }

    bool Work(DeviceWorkRecord& out)
    {
        // ReadWorkRecord reads in_ directly, outside Take, so a prior fault must be checked here.
        if (Failed()) {
            return false;
        }
        std::optional<DeviceWorkRecord> work = ReadWorkRecord(in_);
        if (!work) {
            Fail(BackupReadError::Truncated);
            return false;
        }
        // The taps go to the device as 24-bit codes: anything wider is no tap.
        const bool taps = std::all_of(work->FirTaps.begin(), work->FirTaps.end(),
                                      [](int32_t t) { return t >= 0 && t <= 0xFFFFFF; });
        if (!taps) {
            Fail(BackupReadError::Damaged);
            return false;
        }
        out = std::move(*work);
        return true;
    }

    size_t Remaining() const { return in_.Remaining(); }

private:
    // Every read funnels through here: a failed read becomes Truncated unless an earlier error is
    // already kept.
    bool Take(bool read)
    {
        if (Failed()) {
            return false;
        }
        if (!read) {
            Fail(BackupReadError::Truncated);
        }
        return read;
    }

    RecordReader in_;
    BackupReadError error_ = BackupReadError::None;
};

} // namespace

DeviceSettings BackupFile::Settings() const
{
    DeviceSettings settings;
    // The settings are the first kSettingsSize bytes of the system block.
    std::copy_n(system.begin(), kSettingsSize, settings.bytes.begin());
    return settings;
}

ParameterImage BackupFile::CurrentProgram() const
{
    ParameterImage image{};
    // The current program's parameters start at kImageBlockParameterStart within the system block.
    std::copy_n(system.begin() + kImageBlockParameterStart, kParameterImageSize, image.begin());
    return image;
}

QByteArray WriteBackupFile(const BackupFile& file)
{
    RecordWriter out;
    out.I16(file.formatWord);
    out.U8(file.currentProtected ? 1 : 0);
    WriteBlock(out, file.system.data(), kImageBlockSize);
    WriteWorkRecord(file.work, out);
    WriteReserved(out);
    for (const BackupProgram& program : file.programs) {
        out.U8(program.protectedMark ? 1 : 0);
        WriteBlock(out, program.image.data(), kParameterImageSize);
        WriteWorkRecord(program.work, out);
        WriteReserved(out);
    }
    const std::vector<uint8_t>& bytes = out.Data();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

BackupReadResult ReadBackupFile(const QByteArray& bytes, int modelCode)
{
    BackupReadResult result;
    Reader in(bytes);
    auto file = std::make_unique<BackupFile>();
    // A word of another model stops at once with WrongModel; a file too short for the word is not
    // WrongModel, and the later reads end it as Truncated.
    if (in.Word(file->formatWord) && file->formatWord != BackupFormatWord(modelCode)) {
        result.error = BackupReadError::WrongModel;
        return result;
    }
    in.Mark(file->currentProtected);
    in.Block(kImageBlockSize, file->system.data());
    in.Work(file->work);
    in.Block(kBackupReservedBlockSize, nullptr);
    for (BackupProgram& program : file->programs) {
        in.Mark(program.protectedMark);
        in.Block(kParameterImageSize, program.image.data());
        in.Work(program.work);
        in.Block(kBackupReservedBlockSize, nullptr);
    }
    // Bytes beyond the last program make an otherwise complete file Damaged.
    if (!in.Failed() && in.Remaining() != 0) {
        in.Fail(BackupReadError::Damaged);
    }
    result.error = in.Error();
    if (!in.Failed()) {
        result.file = std::move(file);
    }
    return result;
}

BackupReadResult LoadBackupFile(const QString& path, int modelCode)
{
    // A file that cannot be read or exceeds kBackupMaxFileSize gives Unreadable without parsing.
    const std::optional<QByteArray> bytes = ReadWholeFile(path, kBackupMaxFileSize);
    if (!bytes) {
        return BackupReadResult{nullptr, BackupReadError::Unreadable};
    }
    return ReadBackupFile(*bytes, modelCode);
}

const char* BackupReadErrorKey(BackupReadError error)
{
    switch (error) {
    case BackupReadError::WrongModel: return "StrWrongFileFormat";
    case BackupReadError::Truncated: return "StrBackupFileIncomplete";
    case BackupReadError::Damaged: return "StrBackupFileDamaged";
    case BackupReadError::Unreadable: return "StrCantloadFile";
    case BackupReadError::None: break;
    }
    // None and any value outside the switch give an empty key.
    return "";
}

} // namespace olvo
