#pragma once
// What the group tests share: the shipped language file and the offscreen
// pictures, saved with the build to be looked at.

#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace olvo::test {

inline QByteArray GroupsLanguageFile()
{
    QFile file(qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/OlvoLanguages.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef OLVO_GROUPS_PICTURES
inline void SavePicture(QWidget& w, const QString& name)
{
    const QString folder = QStringLiteral(OLVO_GROUPS_PICTURES);
    QDir().mkpath(folder);
    EXPECT_TRUE(w.grab().save(folder + QLatin1Char('/') + name));
}
#endif

} // namespace olvo::test
