#pragma once

// An update run as the start-up sequence makes it, against service-stub on free ports: a
// temporary documents folder, server content folders the test fills, and the stand-in's
// request log to see what was fetched.

#include "QtPrinters.h"
#include "ServiceStubProcess.h"
#include "TClassHttpLib.h"
#include "TClassUpdateManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class UpdateRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(docs.isValid());
        ASSERT_TRUE(server.isValid());
        for (const char *f : {"mnu", "adapters", "locations", "dictionary"})
            QDir().mkpath(Server(f));
    }

    // A server content folder: "mnu", "adapters", "locations", "dictionary".
    QString Server(const char *_Folder) const { return server.filePath(QString::fromLatin1(_Folder)); }

    static void Write(const QString &_Path, const QByteArray &_Bytes)
    {
        QDir().mkpath(QFileInfo(_Path).absolutePath());
        QFile f(_Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << _Path.toStdString();
        f.write(_Bytes);
    }
    static QByteArray Read(const QString &_Path)
    {
        QFile f(_Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    bool StartStub(const QStringList &_Extra = {})
    {
        QStringList args{
            QStringLiteral("--sp"),         QStringLiteral("7"), QStringLiteral("--mnu"),       Server("mnu"),
            QStringLiteral("--adapters"),   Server("adapters"),  QStringLiteral("--locations"), Server("locations"),
            QStringLiteral("--dictionary"), Server("dictionary")};
        return stub.Start(args + _Extra);
    }

    // A fresh manager, as at each program start, on the same documents folder.
    TClassUpdateManager &NewManager()
    {
        manager = std::make_unique<TClassUpdateManager>();
        manager->PathManager().SetLocalPaths(docs.path());
        manager->PathManager().SetServerRoot(stub.BaseUrl("update"));
        EXPECT_TRUE(manager->PathManager().CreateDirectories());
        manager->SetHttpLib(downloader);
        return *manager;
    }

    // The online start-up order; the first error text, empty when all went well.
    QString Startup(int _Language = 0)
    {
        TClassUpdateManager &m = NewManager();
        QString erro;
        m.PrepareFileSP();
        if (!m.DownloadFileSP(erro))
            return erro;
        m.LoadFileSP();
        m.PathManager().SetServerPaths(m.SP(), false, _Language);
        m.PrepareCrcControlList();
        if (!m.DownloadCrcControlList(erro) || !m.LoadCrcControlList(erro))
            return erro;
        m.CheckUpdateDictionary();
        if (m.FilesToUpdate() && !m.DownloadFilesToUpdate(erro))
            return erro;
        m.CheckUpdateFiles(_Language);
        if (m.FilesToUpdate() && !m.DownloadFilesToUpdate(erro))
            return erro;
        return {};
    }

    // Paths of the data files fetched (GET), without the control files.
    QStringList FetchedData() const
    {
        QStringList data;
        for (const QString &p : stub.Paths("GET"))
            if (!p.endsWith(QLatin1String("/FileCrcControl.json")) && !p.endsWith(QLatin1String("/spctrl.txt")))
                data << p;
        return data;
    }

    // Every file under the documents folder whose name marks a transfer in progress.
    QStringList Leftovers() const
    {
        QStringList found;
        QDirIterator it(docs.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(QLatin1String(".temp")) || f.contains(QLatin1String("_new")))
                found << f;
        }
        return found;
    }

    const TClassPathManager &Paths() const { return manager->PathManager(); }

    QTemporaryDir docs;
    QTemporaryDir server;
    ServiceStubProcess stub;
    TClassHttpLib http;
    // The downloader the runs use; a test may point it at one with other limits or trust.
    TClassHttpLib *downloader = &http;
    std::unique_ptr<TClassUpdateManager> manager;
};
