// Writes the system data file the FIR designer loads at start-up, with the
// tables our devices' slope codes need: olvo_sysdatagen data/sysdata.bin.

#include "platform/DspToolObject.h"
#include "platform/SystemDataFile.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::vector<uint8_t> tables = olvo::DesignerTables::Default().Serialize();
    const QByteArray bytes = olvo::BuildSystemData(
        QByteArray(reinterpret_cast<const char*>(tables.data()), static_cast<qsizetype>(tables.size())));
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
