// The simulator's files read through the PC's own file operations, in process on a manual
// clock: every injected fault still ends with the exact bytes, or with the failure the PC
// must see.

#include "ConfigError.h"
#include "DebugCapture.h"
#include "InProcessVehicle.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "TClass_Brisel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");

// A simulated scanner on a manual clock with a session talking to it.
struct Bench
{
    explicit Bench(const QStringList &faults = {}, const QString &vehicle = kTarven)
        : car(vehicle, clock, faults), session(car.TakeConnection(), clock)
    {
    }
    ManualClock clock;
    InProcessVehicle car;
    TClass_Brisel session;
};

QByteArray stored(Bench &b, const QString &name)
{
    const QByteArray *f = b.car.Sim().Files().Find(name);
    return f ? *f : QByteArray();
}

// The body as the screens take it: after the 8-byte header, without line feeds and tabs,
// up to the first zero byte.
QJsonDocument body(const QByteArray &file)
{
    QByteArray text = file.mid(8);
    text.replace('\n', QByteArray()).replace('\t', QByteArray());
    text.truncate(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
    return QJsonDocument::fromJson(QString::fromLatin1(text).toUtf8());
}

// A part beyond the end, an empty part or an unknown file gets the 20-byte refusal, which
// the PC recognises byte for byte; a good part passes the CRC check.
TEST(ScannerFiles, PartReadsAndTheRefusal)
{
    Bench b;
    const QByteArray file = stored(b, "LSYSBA.INF");
    const struct
    {
        const char *name;
        quint32 pos, count;
        bool ok;
    } cases[] = {
        {"LSYSBA.INF", 0, 40, true},
        {"LSYSBA.INF", quint32(file.size()) - 1, 1, true},
        {"LSYSBA.INF", quint32(file.size()) - 10, 11, false},
        {"LSYSBA.INF", 5, 0, false},
        {"NOTHERE.INF", 0, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.pos) + "+" + std::to_string(c.count));
        DebugCapture log;
        EXPECT_EQ(b.session.RequestFileBytesBF(c.name, c.pos, c.count), c.ok);
        if (c.ok) {
            EXPECT_EQ(HexaToBytes(b.session.GetPartialFileBytesReceived()), file.mid(c.pos, c.count));
        } else {
            EXPECT_TRUE(log.contains("RequestFileBytesBF - Erro: erro no pedido"))
                << log.lines().join('\n').toStdString();
        }
    }
    // Frames are cut again afterwards: the session still talks.
    EXPECT_TRUE(b.session.ConexaoAtiva());
}

// The record files hold what the sample database has: the screens find each model and
// system they list.
TEST(ScannerFiles, RecordFilesNameModelsAndSystemsOfTheSampleDatabase)
{
    QFile f(QStringLiteral(SAMPLE_DB_SOURCE));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject db = QJsonDocument::fromJson(f.readAll()).object();
    // model id -> (category, make, group, model, system id -> (name, years))
    struct Model
    {
        int category;
        QString make, group, name;
        QMap<int, QPair<QString, QString>> systems;
    };
    QMap<int, Model> models;
    for (const auto &[key, category] : {std::pair{"passenger", 0}, std::pair{"heavy", 1}}) {
        for (const QJsonValue make : db[key].toArray())
            for (const QJsonValue group : make["modelGroups"].toArray())
                for (const QJsonValue model : group["models"].toArray()) {
                    Model m{category, make["name"].toString(), group["name"].toString(), model["name"].toString(), {}};
                    for (const QJsonValue s : model["systems"].toArray())
                        m.systems[s["system"].toInt()] = {s["name"].toString(), s["years"].toString()};
                    models[model["id"].toInt()] = m;
                }
    }

    for (const QString &vehicle : {kTarven, QStringLiteral(VEHICLES_DIR "/brontar-bx-2430.json")}) {
        SCOPED_TRACE(vehicle.toStdString());
        Bench b({}, vehicle);
        for (const char *name : {"LSYSBA.INF", "LSYSLOAD.INF"}) {
            const QByteArray file = stored(b, name);
            ASSERT_GT(file.size(), 8);
            // Header: the length of what follows it, then the number of records.
            EXPECT_EQ(quint8(file[0]) | quint8(file[1]) << 8 | quint8(file[2]) << 16, file.size() - 8);
            EXPECT_EQ(file.back(), '\0');
            EXPECT_TRUE(file.contains('\t'));
        }

        const QJsonObject ba = body(stored(b, "LSYSBA.INF")).object();
        ASSERT_TRUE(models.contains(ba["MODELO_ID"].toInt())) << ba["MODELO_ID"].toInt();
        const Model &m = models[ba["MODELO_ID"].toInt()];
        EXPECT_EQ(ba["CATEGORIA"].toInt(), m.category);
        EXPECT_EQ(ba["STR_MONTADORA"].toString(), m.make);
        EXPECT_EQ(ba["STR_GRUPO_MODELO"].toString(), m.group);
        EXPECT_EQ(ba["STR_MODELO"].toString(), m.name);
        const QJsonArray found = ba["SISTEMAS_COMUNI"].toArray();
        EXPECT_EQ(found.size(), quint8(stored(b, "LSYSBA.INF")[4]));
        ASSERT_FALSE(found.isEmpty());
        for (const QJsonValue s : found) {
            ASSERT_TRUE(m.systems.contains(s["SISTEMA_ID"].toInt())) << s["SISTEMA_ID"].toInt();
            EXPECT_EQ(s["STR_SISTEMA"].toString(), m.systems[s["SISTEMA_ID"].toInt()].first);
            EXPECT_EQ(s["STR_ANO"].toString(), m.systems[s["SISTEMA_ID"].toInt()].second);
        }

        const QJsonDocument load = body(stored(b, "LSYSLOAD.INF"));
        ASSERT_TRUE(load.isArray());
        for (const QJsonValue r : load.array()) {
            const int modelId = r["modelo_id"].toInt();
            ASSERT_TRUE(models.contains(modelId)) << modelId;
            const Model &lm = models[modelId];
            EXPECT_EQ(r["categoria"].toInt(), lm.category);
            EXPECT_EQ(r["str_montadora"].toString(), lm.make);
            EXPECT_EQ(r["str_grupo_modelo"].toString(), lm.group);
            EXPECT_EQ(r["str_modelo"].toString(), lm.name);
            ASSERT_TRUE(lm.systems.contains(r["sistema_id"].toInt()));
            EXPECT_EQ(r["str_sistema"].toString(), lm.systems[r["sistema_id"].toInt()].first);
            EXPECT_EQ(r["str_ano"].toString(), lm.systems[r["sistema_id"].toInt()].second);
            EXPECT_TRUE(r["lista_dtc"].isArray());
            EXPECT_TRUE(r["sagEN"]["lista_pids"].isArray());
        }
    }
}

// A program load: acknowledged, then ready after the configured delay; a system the vehicle
// lacks is refused and the PC's load fails.
TEST(ScannerFiles, ProgramLoad)
{
    Bench b;
    b.car.Vehicle().readyDelayMs = 4000;
    const qint64 start = b.clock.nowMs();
    EXPECT_TRUE(b.session.CarregarFLX(101));
    EXPECT_GE(b.clock.nowMs() - start, 4000);

    DebugCapture log;
    EXPECT_FALSE(b.session.CarregarFLX(123));
    EXPECT_TRUE(log.contains("Comando 01 00 FF FF não recebido"));

    // A program file put on the scanner makes its system loadable.
    b.car.Sim().Files().Add("00123.FLX", QByteArray("program"));
    EXPECT_TRUE(b.session.CarregarFLX(123));
}

// Without a vehicle the scanner loads what its files hold as programs, and nothing else.
TEST(ScannerFiles, ProgramLoadWithoutAVehicleNeedsTheProgramFile)
{
    ManualClock clock;
    auto t = std::make_unique<LoopbackTransport>(clock);
    t->Conectar("sim");
    ScannerSimulator sim(ScannerProfile(), std::make_unique<LoopbackLink>(*t, clock), clock);
    TClass_Brisel session(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t)), clock);
    EXPECT_FALSE(session.CarregarFLX(123));
    sim.Files().Add("00123.FLX", "program");
    EXPECT_TRUE(session.CarregarFLX(123));
}

// A size that does not fit a signed 64-bit result is no size, not a negative one.
TEST(ScannerFiles, ImpossibleSizeIsNoSize)
{
    Bench b;
    b.car.Sim().SetHandler(0xC0,
                           [](const QByteArray &) { return ScannerSimulator::Reply(0xC0, QByteArray(8, char(0xFF))); });
    DebugCapture log;
    EXPECT_EQ(b.session.RequestFileSize("LSYSBA.INF"), 0);
    EXPECT_TRUE(log.contains("RequestFileSize: Tamanho inválido: 18446744073709551615"))
        << log.lines().join('\n').toStdString();
    b.car.Sim().SetHandler(0xC0, [](const QByteArray &) {
        return ScannerSimulator::Reply(0xC0, QByteArray::fromHex("0000000000000080"));
    });
    EXPECT_EQ(b.session.RequestFileSize("LSYSBA.INF"), 0);
    b.car.Sim().SetHandler(0xC0, [](const QByteArray &) {
        return ScannerSimulator::Reply(0xC0, QByteArray::fromHex("FFFFFFFFFFFFFF7F"));
    });
    EXPECT_EQ(b.session.RequestFileSize("LSYSBA.INF"), std::numeric_limits<qint64>::max());
}

TEST(ScannerFiles, BadNamesAreRefused)
{
    ScannerFiles files;
    const QStringList bad{"", "..", "a/b", "a\\b", "C:x", QString(65, 'A'), QStringLiteral("\u0100.INF")};
    for (const QString &name : bad)
        EXPECT_THROW(files.Add(name, "x"), ConfigError) << name.toStdString();
    files.Add("LSYSBA.INF", "x");
    EXPECT_EQ(*files.Find("lsysba.inf"), "x");
}

} // namespace
