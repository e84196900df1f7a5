#pragma once
// A program context with the shipped language file, a device in a slot and
// the editor host; the editor is opened the way a tile opens it.

#include "editor/EditorHost.h"
#include "shell/ProcessorContext.h"
#include "support/FakeServices.h"
#include "support/LeftOutWindows.h"
#include "support/SessionTestAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo::test {

inline QByteArray ShippedLanguageFile()
{
    QFile file(qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/OlvoLanguages.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
    {
        EXPECT_TRUE(context.language.table.LoadFromBytes(ShippedLanguageFile()));
        context.language.RefreshLanguage();
    }

    void AddDevice(int slot, int model)
    {
        DeviceRecord& d = test::Access(context.session).Devices()[slot];
        d.Present = true;
        d.Active = true;
        d.ModelCode = static_cast<int16_t>(model);
        d.Name = "Stage left";
        d.Link = LinkType::Lan;
        d.IpAddress = "127.0.0.1";
    }

    FrmEditDevice& Open(int slot, int model)
    {
        AddDevice(slot, model);
        host.Open(slot);
        return *host.Window();
    }

    QTemporaryDir dir;
    ProcessorContext context{dir.path()};
    FakeMessageSink messages;
    ScopedServices services{&context.language.table, &messages};
    EditorAround around;
    EditorHost host{context, around.Parts()};
};

} // namespace olvo::test
