// The actuator and adjustment screens: the list's pages and keys, the test screen's buttons, and
// whole tests over the diagnosis menu against the simulated vehicles (in process, manual clock):
// a test to its end, refusals, answers to the scanner, data entry, the finish countdown and
// every way out of a running test, which must always leave the actuator finished. Screenshots
// in Portuguese and German.

#include "AppObjects.h"
#include "CommonDialogs.h"
#include "FrameCodec.h"
#include "OrvaDialogService.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "SimulatedDiagnosisTest.h"
#include "TClassDictionaryManager.h"
#include "TClassMnuManager.h"
#include "TfrmAtuAjuOrva6.h"
#include "TfrmEntradaDadosBriselOrva6.h"
#include "TfrmEntradaDadosOrva6.h"
#include "TfrmListaAtuAjuOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <deque>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
constexpr int kLuma = 1102;
constexpr int kMotor = 101;
const QByteArray kM("\x00\x02", 2);

constexpr quint8 kFinalizaAtuador = 0x24;
constexpr quint8 kFinalizaAjuste = 0x2B;
constexpr quint8 kFinalizaContinuo = 0x32;

TClassAtuadorCompleto Atuador(quint16 _Id, const QString &_Titulo, const QString &_On = QString(),
                              const QString &_Off = QString(), const QString &_Add = QString())
{
    TClassAtuadorCompleto a;
    a.FID_GRUPO_ATUADORES = 1;
    a.FID_ATUADOR = _Id;
    a.FTITULO_ATUADOR = _Titulo;
    a.FCOMANDO_ON = _On;
    a.FCOMANDO_OFF = _Off;
    a.FCOMANDO_ADD = _Add;
    return a;
}

} // namespace

// ---- the pure parts ---------------------------------------------------------------------------

TEST(ActuatorTestValues, RecordsAreWholeSevenByteEntriesBehindTwoHeaderBytes)
{
    struct Case
    {
        const char *name;
        QString data;
        std::vector<std::pair<int, QString>> records; // id, value as received
    };
    const Case cases[] = {
        {"header only", "00 02", {}},
        {"one record", "00 02 03 ED 11 41 20 00 00", {{0x3ED, "41 20 00 00"}}},
        {"two records in 16 bytes",
         "00 02 03 ED 11 41 20 00 00 01 0C 11 44 7A 00 00",
         {{0x3ED, "41 20 00 00"}, {0x10C, "44 7A 00 00"}}},
        // One byte short of a second record: not read past the end.
        {"a short tail", "00 02 03 ED 11 41 20 00 00 01 0C 11 44 7A 00", {{0x3ED, "41 20 00 00"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = TfrmAtuAjuOrva6::Registros(c.data);
        ASSERT_EQ(r.size(), c.records.size());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].id, c.records[i].first);
            EXPECT_EQ(r[i].formato, 0x11);
            EXPECT_EQ(r[i].valor, c.records[i].second);
        }
    }
    EXPECT_EQ(TfrmAtuAjuOrva6::TextoPreValor("41 42 00 43"), "AB");
    EXPECT_EQ(TfrmAtuAjuOrva6::TextoPreValor("41 31 42 32"), "A1B2");
    EXPECT_EQ(TfrmAtuAjuOrva6::TextoEntrada("Código", 6), "Código (6 chr)");
}

// ---- the screens alone -----------------------------------------------------------------------

class ActuatorScreensAlone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<SampleDb>(TMnuIdioma::mnuPT);
        ASSERT_TRUE(db->ok());
        UseLanguage(TTipoIdioma::Portugues);
        ASSERT_TRUE(db->selectSystem(kLuma, kMotor));
        conexao = std::make_unique<TClassConnectionManager>(dir.path(), clock);
    }
    void TearDown() override
    {
        CloseAllScreens();
        Settle();
    }

    ManualClock clock;
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    std::unique_ptr<SampleDb> db;
    std::unique_ptr<TClassConnectionManager> conexao;
};

TEST_F(ActuatorScreensAlone, TheListShowsEightPerPageAndTurnsWithoutWrapping)
{
    struct Case
    {
        int entries;
        int pages;
        int lastPageLines;
    };
    const Case cases[] = {{1, 1, 1}, {8, 1, 8}, {9, 2, 1}, {17, 3, 1}, {24, 3, 8}};
    TClassMenu &m = db->menu();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        m.FListaAssocGrupoAtuBySystem.clear();
        for (int i = 0; i < c.entries; ++i)
            m.FListaAssocGrupoAtuBySystem.push_back(Atuador(quint16(100 + i), QStringLiteral("Teste %1").arg(i)));
        TfrmListaAtuAjuOrva6 lista(*conexao, m, clock);
        lista.Prepare(TTipoTeste::ttAtuador);
        EXPECT_EQ(lista.PageCount(), c.pages);
        auto pagina = [&](int _Page) {
            EXPECT_EQ(lista.Page(), _Page);
            EXPECT_EQ(lista.Subtitulo()->text(), QStringLiteral("ATUADORES (%1/%2)").arg(_Page + 1).arg(c.pages));
            EXPECT_EQ(lista.BotaoAnterior()->isVisibleTo(&lista), _Page > 0);
            EXPECT_EQ(lista.BotaoProxima()->isVisibleTo(&lista), _Page < c.pages - 1);
            const int linhas = _Page == c.pages - 1 ? c.lastPageLines : 8;
            ASSERT_EQ(lista.Lista()->count(), linhas);
            EXPECT_EQ(lista.Lista()->item(0)->text(), QStringLiteral("Teste %1").arg(_Page * 8));
            EXPECT_EQ(lista.Lista()->Tag(linhas - 1), 100 + _Page * 8 + linhas - 1);
            EXPECT_EQ(lista.Lista()->currentRow(), 0);
        };
        pagina(0);
        QTest::keyClick(&lista, Qt::Key_PageDown); // back from the first page: nothing
        pagina(0);
        for (int p = 1; p < c.pages; ++p) {
            QTest::keyClick(&lista, Qt::Key_PageUp);
            pagina(p);
        }
        QTest::keyClick(&lista, Qt::Key_PageUp); // past the last page: nothing
        pagina(c.pages - 1);
        if (c.pages > 1) {
            QTest::keyClick(&lista, Qt::Key_PageDown);
            pagina(c.pages - 2);
        }
        // Down and Up stay within the page.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(&lista, Qt::Key_Down);
        EXPECT_EQ(lista.Lista()->currentRow(), lista.Lista()->count() - 1);
    }
    // Adjustments take their own subtitle.
    m.FListaAssocGrupoAjuBySystem.resize(3);
    TfrmListaAtuAjuOrva6 ajustes(*conexao, m, clock);
    ajustes.Prepare(TTipoTeste::ttAjuste);
    EXPECT_EQ(ajustes.Subtitulo()->text(), "AJUSTES (1/1)");
    EXPECT_EQ(ajustes.Lista()->count(), 3);
}

// An entry that is gone from the model by the time it is opened says so; nothing opens.
TEST_F(ActuatorScreensAlone, AMissingEntryIsReportedNotOpened)
{
    TClassMenu &m = db->menu();
    m.FListaAssocGrupoAtuBySystem = {Atuador(7, "Sete"), Atuador(8, "Oito")};
    auto lista = std::make_unique<TfrmListaAtuAjuOrva6>(*conexao, m, clock);
    lista->Prepare(TTipoTeste::ttAtuador);
    QPointer<TfrmListaAtuAjuOrva6> l = lista.get();
    ScreenHost::Instance().Open(std::move(lista));
    m.FListaAssocGrupoAtuBySystem.erase(m.FListaAssocGrupoAtuBySystem.begin());
    QTest::keyClick(l, Qt::Key_Return);
    EXPECT_TRUE(dialogs.called("Information Atencao/atuadorAjusteNaoLocalizado"))
        << dialogs.calls.join('\n').toStdString();
    EXPECT_EQ(ScreenHost::Instance().Top(), l.data());
    // The one still there opens.
    QTest::keyClick(l, Qt::Key_Down);
    QTest::keyClick(l, Qt::Key_Return);
    EXPECT_TRUE(qobject_cast<TfrmAtuAjuOrva6 *>(ScreenHost::Instance().Top()));
}

// The buttons shown are the captions given; Left and Right move among the visible ones only.
TEST_F(ActuatorScreensAlone, KeysHighlightOnlyTheVisibleButtons)
{
    struct Case
    {
        const char *name;
        QString on, off, add;
        std::vector<int> visible;
        std::vector<int> afterRights; // Right from none, then Right, Right
        std::vector<int> afterLefts; // Left from none, then Left, Left
    };
    const Case cases[] = {
        {"on only", "LIGA", "", "", {1}, {1, 1, 1}, {1, 1, 1}},
        {"on and off", "LIGA", "DESLIGA", "", {1, 2}, {2, 2, 2}, {1, 1, 1}},
        {"on and step", "LIGA", "", "PASSO", {1, 3}, {3, 3, 3}, {1, 1, 1}},
        {"all three", "LIGA", "DESLIGA", "PASSO", {1, 2, 3}, {3, 3, 3}, {1, 1, 1}},
        {"off and step", "", "DESLIGA", "PASSO", {2, 3}, {3, 3, 3}, {2, 2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TClassAtuadorCompleto a = Atuador(1, "Bomba", c.on, c.off, c.add);
        TfrmAtuAjuOrva6 tela(*conexao, db->menu(), clock);
        tela.PrepareAtuador(a);
        std::vector<int> visiveis;
        for (int i = 1; i <= 3; ++i)
            if (tela.Botao(i)->isVisibleTo(&tela))
                visiveis.push_back(i);
        EXPECT_EQ(visiveis, c.visible);
        EXPECT_TRUE(tela.LinhaBotoes()->isVisibleTo(&tela));
        EXPECT_EQ(tela.Botao(1)->text(), c.on);
        EXPECT_EQ(tela.Subtitulo()->text(), "Bomba");
        EXPECT_EQ(tela.Title(), "ATUADORES");
        std::vector<int> direita, esquerda;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&tela, Qt::Key_Right);
            direita.push_back(int(tela.OpcaoEscolhida()));
        }
        EXPECT_EQ(direita, c.afterRights);
        TfrmAtuAjuOrva6 outra(*conexao, db->menu(), clock);
        outra.PrepareAtuador(a);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&outra, Qt::Key_Left);
            esquerda.push_back(int(outra.OpcaoEscolhida()));
        }
        EXPECT_EQ(esquerda, c.afterLefts);
    }
    // Captions of all three: Right from 1 walks 1, 2, 3; Left back.
    TClassAtuadorCompleto a = Atuador(1, "Bomba", "A", "B", "C");
    TfrmAtuAjuOrva6 tela(*conexao, db->menu(), clock);
    tela.PrepareAtuador(a);
    QTest::keyClick(&tela, Qt::Key_Left);
    QTest::keyClick(&tela, Qt::Key_Right);
    EXPECT_EQ(tela.OpcaoEscolhida(), TTypeOpcaoBtnAtuAju::obBtn2);
    QTest::keyClick(&tela, Qt::Key_Left);
    EXPECT_EQ(tela.OpcaoEscolhida(), TTypeOpcaoBtnAtuAju::obBtn1);
    // No captions: no row, no highlight, and Enter asks for an option.
    TClassAtuadorCompleto nenhum = Atuador(2, "Nada");
    TfrmAtuAjuOrva6 sem(*conexao, db->menu(), clock);
    sem.PrepareAtuador(nenhum);
    EXPECT_FALSE(sem.LinhaBotoes()->isVisibleTo(&sem));
    QTest::keyClick(&sem, Qt::Key_Right);
    EXPECT_EQ(sem.OpcaoEscolhida(), TTypeOpcaoBtnAtuAju::obNone);
    dialogs.calls.clear();
    QTest::keyClick(&sem, Qt::Key_Return);
    EXPECT_TRUE(dialogs.called("Information Informacao/escolhaOpcao"));
}

// Every common screen size: eight lines with their arrows, and a test with three parameters,
// the alert and three buttons, footer included.
TEST_F(ActuatorScreensAlone, FitsEveryCommonScreenSize)
{
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../actuators");
    TClassMenu &m = db->menu();
    m.FListaAssocGrupoAtuBySystem.clear();
    for (int i = 0; i < 9; ++i)
        m.FListaAssocGrupoAtuBySystem.push_back(Atuador(quint16(100 + i), QStringLiteral("Teste número %1").arg(i)));
    TClassAtuadorCompleto a = Atuador(1, "Relé da bomba de combustível", "LIGAR", "DESLIGAR", "PASSO");
    for (int i = 0; i < 3; ++i)
        a.FLISTA_PARAM.emplace_back(quint16(260 + i), QStringLiteral("Parâmetro %1").arg(i), QStringLiteral("V"));
    for (const QSize &size : kScreenSizes) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        ScreenMetrics::SetGeometry(QRect(QPoint(0, 0), size));
        TfrmListaAtuAjuOrva6 lista(*conexao, m, clock);
        lista.OpenedByHost();
        lista.Prepare(TTipoTeste::ttAtuador);
        lista.show();
        ExpectFits(&lista, size, pasta + QStringLiteral("/fit-lista-") + tag + QStringLiteral(".png"));
        TfrmAtuAjuOrva6 tela(*conexao, m, clock);
        tela.OpenedByHost();
        tela.PrepareAtuador(a);
        tela.Alerta()->setText(QStringLiteral("Pise no acelerador até o fim e solte."));
        tela.Alerta()->show();
        tela.show();
        ExpectFits(&tela, size, pasta + QStringLiteral("/fit-teste-") + tag + QStringLiteral(".png"));
    }
    ScreenMetrics::SetGeometry({});
}

// ---- over the diagnosis menu --------------------------------------------------------------

class ActuatorScreens : public SimulatedDiagnosisTest
{
protected:
    // The diagnosis menu of _Sistema on _Veiculo, ready.
    void open(int _Sistema, const QString &_Veiculo = kTarven, TMnuIdioma _Idioma = TMnuIdioma::mnuPT,
              TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        ConnectVehicle(
            _Veiculo, [_Sistema](SampleDb &_Db) { return _Db.selectSystem(kLuma, _Sistema); }, _Idioma, _App);
        ASSERT_FALSE(HasFatalFailure());
        dialogs.valueAnswers = {QStringLiteral("02")}; // the fuel question: ethanol
        AppSettings settings;
        settings.documentsFolder = dir.path();
        app = std::make_unique<AppObjects>(settings, clock);
        UseLanguage(_App);
        app->connectionManager = std::move(manager);
        app->mnuManager.reset();
        TfrmMenuDiagnosticoOrva6::Abre(*app, false);
        menu = qobject_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(menu);
        pump(60000, [this] { return menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); });
        ASSERT_TRUE(menu->Tab(TMenuOptionTCUI::optionT)->isEnabled()) << dialogs.calls.join('\n').toStdString();
        pump(10000, [this] { return !dialogs.StatusShowing(); });
    }
    // The list of the T tab's _Opcao, by keys alone.
    void openList(TTestOption _Opcao)
    {
        ASSERT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionT);
        for (int i = 0; i < 6 && menu->Lista()->CurrentTag() != _Opcao; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->Lista()->CurrentTag(), _Opcao);
        QTest::keyClick(menu, Qt::Key_Return);
        lista = qobject_cast<TfrmListaAtuAjuOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(lista);
        if (!ganchos)
            return;
        lista->SetAoCriarTeste([this](TfrmAtuAjuOrva6 &_Tela) {
            _Tela.SetEntradas(
                [this](const QString &_T, const QString &_M, TTipoValor _Tipo, int _Qtd,
                       TfrmAtuAjuOrva6::ValueCallback _R) {
                    entradas << QStringLiteral("Texto %1|%2|%3|%4").arg(_T, _M).arg(int(_Tipo)).arg(_Qtd);
                    responde(std::move(_R));
                },
                [this](const QString &_T, const QString &_M, int _Tipo, int _Sub, int _Dec, int _Qtd,
                       const QString &_Pre, TfrmAtuAjuOrva6::ValueCallback _R) {
                    entradas << QStringLiteral("Brisel %1|%2|%3|%4|%5|%6|%7")
                                    .arg(_T, _M)
                                    .arg(_Tipo)
                                    .arg(_Sub)
                                    .arg(_Dec)
                                    .arg(_Qtd)
                                    .arg(_Pre);
                    responde(std::move(_R));
                    return true;
                });
        });
    }
    // The test _Id of the list, by keys alone, run until its buttons are usable.
    void openTest(int _Id)
    {
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(lista, Qt::Key_Up);
        for (int i = 0; i < 8 && lista->Lista()->CurrentTag() != _Id; ++i)
            QTest::keyClick(lista, Qt::Key_Down);
        ASSERT_EQ(lista->Lista()->CurrentTag(), _Id);
        QTest::keyClick(lista, Qt::Key_Return);
        tela = qobject_cast<TfrmAtuAjuOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(tela) << dialogs.calls.join('\n').toStdString();
        pump(10000, [this] { return !tela || tela->Botao(1)->isEnabled() || tela->Botao(2)->isEnabled(); });
        ASSERT_TRUE(tela);
    }
    // Highlights button _N with the arrows and presses Enter.
    void press(int _N)
    {
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(tela, Qt::Key_Left);
        for (int i = 0; i < 3 && int(tela->OpcaoEscolhida()) < _N; ++i)
            QTest::keyClick(tela, Qt::Key_Right);
        ASSERT_EQ(int(tela->OpcaoEscolhida()), _N);
        QTest::keyClick(tela, Qt::Key_Return);
    }
    void responde(TfrmAtuAjuOrva6::ValueCallback _R)
    {
        if (respostas.empty())
            return;
        const auto r = respostas.front();
        respostas.pop_front();
        _R(r.first, r.second);
    }
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        PumpSteps(
            clock, _ms,
            [this] {
                if (menu)
                    menu->Steps().RunDue();
                if (tela)
                    tela->RunDue();
            },
            _done);
    }
    // The command bytes the scanner received since _From.
    QList<quint8> comandos(int _From = 0) const
    {
        QList<quint8> r;
        const auto &f = sim->ReceivedFrames();
        for (int i = _From; i < f.size(); ++i)
            if (f[i].size() > 1 && quint8(f[i][1]) != 0x55)
                r << quint8(f[i][1]);
        return r;
    }
    int conta(quint8 _Cmd) const { return int(comandos().count(_Cmd)); }
    // A copy of _Veiculo whose actuator _Id of _Sistema runs _Steps.
    QString veiculoCom(int _Sistema, const char *_Lista, int _Id, const QJsonArray &_Steps)
    {
        QFile in(kTarven);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QJsonObject v = QJsonDocument::fromJson(in.readAll()).object();
        QJsonArray sistemas = v[QStringLiteral("systems")].toArray();
        for (auto &&s : sistemas) {
            QJsonObject o = s.toObject();
            if (o[QStringLiteral("system")].toInt() != _Sistema)
                continue;
            QJsonArray testes = o[QLatin1String(_Lista)].toArray();
            for (auto &&t : testes) {
                QJsonObject to = t.toObject();
                if (to[QStringLiteral("id")].toInt() == _Id)
                    to[QStringLiteral("steps")] = _Steps;
                t = to;
            }
            o[QLatin1String(_Lista)] = testes;
            s = o;
        }
        v[QStringLiteral("systems")] = sistemas;
        const QString caminho = dir.filePath(QStringLiteral("veiculo.json"));
        QFile out(caminho);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(v).toJson());
        return caminho;
    }
    void TearDown() override
    {
        CloseAllScreens();
        Settle();
        menu = nullptr;
        app.reset();
        manager.reset();
        vehicle.reset();
        sim.reset();
        // A database made while another lives would lose the process-wide model when the old one goes.
        db.reset();
    }

    RecordingDialogs dialogs;
    std::unique_ptr<AppObjects> app;
    QPointer<TfrmMenuDiagnosticoOrva6> menu;
    QPointer<TfrmListaAtuAjuOrva6> lista;
    QPointer<TfrmAtuAjuOrva6> tela;
    QStringList entradas;
    std::deque<std::pair<int, QString>> respostas;
    // The test screens answer data requests through the recording hooks (else the real dialogs).
    bool ganchos = true;
};

// The fuel pump relay of the Tarven: its two parameters stream once configured, button 1
// starts it, the scanner asks to turn the ignition on (answered with the scanner's first
// button), shows a timed text for five seconds while the values keep coming, and ends the
// test itself. The screen goes back to the list, the stream is stopped, and the diagnosis
// is still alive afterwards.
TEST_F(ActuatorScreens, AnActuatorTestRunsToTheScannersEnd)
{
    open(kMotor);
    openList(toActuators);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lista->Subtitulo()->text(), "ATUADORES (1/1)");
    ASSERT_EQ(lista->Lista()->count(), 5);
    EXPECT_EQ(lista->Lista()->item(0)->text(), "Relé da bomba de combustível");
    openTest(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(tela->Title(), "ATUADORES");
    EXPECT_EQ(tela->Subtitulo()->text(), "Relé da bomba de combustível");
    ASSERT_EQ(tela->Lista()->count(), 2);
    EXPECT_FALSE(tela->Iniciado());
    // Configured: clear, configure, one parameter after the other, then the stream.
    const QList<quint8> inicio = comandos();
    const qsizetype p20 = inicio.lastIndexOf(0x20);
    ASSERT_GE(p20, 1);
    EXPECT_EQ(inicio.mid(p20 - 1), (QList<quint8>{0x36, 0x20, 0x30, 0x30, 0x31}));
    pump(2000, [this] { return !tela->Lista()->Detail(1).isEmpty(); });
    EXPECT_EQ(tela->Lista()->item(1)->text(), "Tensão da bateria");
    EXPECT_TRUE(tela->Lista()->Detail(1).endsWith(" V")) << tela->Lista()->Detail(1).toStdString();
    EXPECT_FALSE(dialogs.StatusShowing());

    const int antes = int(sim->ReceivedFrames().size());
    dialogs.valueAnswers = {QStringLiteral("00 4A")};
    press(1);
    pump(1000, [this] { return !vehicle->Answers().isEmpty(); });
    EXPECT_TRUE(tela->Iniciado());
    EXPECT_TRUE(comandos(antes).contains(0x21));
    EXPECT_TRUE(dialogs.called("ScannerMessage 1 1 2 ")) << dialogs.calls.join('\n').toStdString();
    EXPECT_EQ(vehicle->Answers().value(0), "BTN 50 00 4A");
    // The timed text stays its five seconds while the values keep refreshing under it.
    pump(1000, [this] { return dialogs.StatusShownByMessageNumber(); });
    ASSERT_TRUE(dialogs.StatusShowing());
    EXPECT_EQ(dialogs.status, "Aguarde enquanto o procedimento é executado.");
    const QString valor = tela->Lista()->Detail(1);
    pump(3000);
    EXPECT_TRUE(dialogs.StatusShowing());
    EXPECT_EQ(tela->TmrControl().Tag(), TfrmAtuAjuOrva6::csAtualizaValores);
    EXPECT_TRUE(tela->TmrControl().Enabled());
    // The scanner's end closes the screen; nothing is finished twice.
    pump(5000, [this] { return !tela; });
    ASSERT_FALSE(tela) << "the test screen did not close at the scanner's end";
    ASSERT_EQ(menu->Steps().Journal()->Tests().size(), 1u);
    EXPECT_EQ(menu->Steps().Journal()->Tests()[0].title, "Relé da bomba de combustível");
    EXPECT_EQ(menu->Steps().Journal()->Tests()[0].outcome, DiagnosisJournal::Outcome::FinishedByScanner);
    EXPECT_EQ(conta(kFinalizaAtuador), 0);
    EXPECT_EQ(comandos(antes).count(kFinalizaContinuo), 1);
    EXPECT_FALSE(app->connectionManager->GetBrisel()->GetEmContinuo());
    EXPECT_EQ(ScreenHost::Instance().Top(), lista.data());
    // Back on the list, then on the menu: the diagnosis lives on.
    QTest::keyClick(lista, Qt::Key_Escape);
    pump(8000);
    EXPECT_FALSE(lista);
    EXPECT_EQ(ScreenHost::Instance().Top(), menu.data());
    EXPECT_FALSE(menu->Finished());
    EXPECT_FALSE(menu->OpcaoAberta());
    (void)valor;
}

// Refusals by the ECU, whether the vehicle's own (injector 1 with the engine running) or any of
// the refusal codes during a running test: the technician is told, the screen closes, and the
// refused test is not sent a finish.
TEST_F(ActuatorScreens, ARefusedTestIsReportedAndClosed)
{
    open(kMotor);
    openList(toActuators);
    ASSERT_FALSE(HasFatalFailure());
    openTest(3); // refused by the vehicle as soon as it starts
    ASSERT_FALSE(HasFatalFailure());
    press(1);
    pump(2000, [this] { return !tela; });
    EXPECT_FALSE(tela);
    EXPECT_TRUE(dialogs.called("Information Atencao/atuadorAjusteRecusado")) << dialogs.calls.join('\n').toStdString();
    for (const quint8 codigo : {0xF4, 0xF7, 0xF9, 0xFC}) {
        SCOPED_TRACE(codigo);
        dialogs.calls.clear();
        openTest(2);
        ASSERT_FALSE(HasFatalFailure());
        press(1);
        pump(300);
        ASSERT_TRUE(tela);
        EXPECT_TRUE(tela->Iniciado());
        sim->SendUnsolicited(codigo, kM);
        pump(2000, [this] { return !tela; });
        EXPECT_FALSE(tela);
        EXPECT_TRUE(dialogs.called("Information Atencao/atuadorAjusteRecusado"));
    }
    EXPECT_EQ(conta(kFinalizaAtuador), 0);
    ASSERT_EQ(menu->Steps().Journal()->Tests().size(), 5u);
    for (const DiagnosisJournal::TestRun &t : menu->Steps().Journal()->Tests())
        EXPECT_EQ(t.outcome, DiagnosisJournal::Outcome::Refused);
}

// The injector coding asks for a code in the older form, then for a text in the newer form
// with a preset; each answer goes back in its own command. A cancelled request sends nothing.
// The test has no parameters and does not start by itself: its buttons are usable at once.
TEST_F(ActuatorScreens, DataRequestsAreAnsweredInTheirOwnFormOrCancelled)
{
    struct Case
    {
        const char *name;
        std::deque<std::pair<int, QString>> answers;
        QStringList scannerGot;
        bool cancelled;
    };
    const Case cases[] = {
        {"both answered", {{1, "123456"}, {1, "CAFE0001"}}, {"56 01 02 03 04 05 06", "59 CAFE0001"}, false},
        {"the first cancelled", {{2, ""}}, {}, true},
    };
    open(kMotor);
    openList(toAdjusts);
    ASSERT_FALSE(HasFatalFailure());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        entradas.clear();
        dialogs.calls.clear();
        respostas = c.answers;
        const int respondidas = int(vehicle->Answers().size());
        openTest(3);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(tela->Title(), "AJUSTES");
        EXPECT_TRUE(tela->Botao(1)->isEnabled());
        EXPECT_FALSE(tela->Botao(2)->isVisibleTo(tela));
        EXPECT_FALSE(dialogs.StatusShowing());
        press(1);
        pump(3000, [this] { return !tela || entradas.size() >= 2; });
        ASSERT_FALSE(entradas.isEmpty());
        EXPECT_EQ(entradas.value(0), "Texto EntradaDados|Digite o código gravado no injetor. (6 chr)|6|6");
        EXPECT_EQ(vehicle->Answers().mid(respondidas), c.scannerGot);
        if (c.cancelled) {
            EXPECT_TRUE(dialogs.called("Information Informacao/operacaoCancelada"));
            EXPECT_EQ(entradas.size(), 1);
            // Still waiting for the code: the technician leaves.
            QTest::keyClick(tela, Qt::Key_Escape);
            pump(15000, [this] { return !tela; });
            EXPECT_FALSE(tela);
            EXPECT_EQ(conta(kFinalizaAjuste), 1);
        } else {
            EXPECT_EQ(entradas.value(1),
                      "Brisel EntradaDados|Digite o código gravado no injetor. (8 chr)|1|2|0|8|A1B2");
            pump(2000, [this] { return !tela; });
            EXPECT_FALSE(tela);
            EXPECT_FALSE(dialogs.called("Information Informacao/operacaoCancelada"));
        }
    }
}

// The real entry dialogs, by keys: the older form takes digits only (the adjustment's type),
// the newer form shows its preset and takes hex digits, and each answer goes back in its command.
TEST_F(ActuatorScreens, TheRealEntryDialogsAnswerTheScannerByKeys)
{
    open(kMotor);
    ganchos = false;
    openList(toAdjusts);
    ASSERT_FALSE(HasFatalFailure());
    OrvaDialogService reais;
    SetDialogService(&reais);
    openTest(3);
    ASSERT_FALSE(HasFatalFailure());
    press(1);
    pump(3000, [] { return CommonDialogs::TextEntryDialog() && CommonDialogs::TextEntryDialog()->isVisible(); });
    TfrmEntradaDadosOrva6 *texto = CommonDialogs::TextEntryDialog();
    ASSERT_TRUE(texto);
    QTest::keyClicks(texto->Edit(), "12AB3456");
    EXPECT_EQ(texto->Edit()->text(), "123456");
    QTest::keyClick(texto->Edit(), Qt::Key_Return);
    pump(3000, [] { return CommonDialogs::ScannerEntryDialog() && CommonDialogs::ScannerEntryDialog()->isVisible(); });
    TfrmEntradaDadosBriselOrva6 *brisel = CommonDialogs::ScannerEntryDialog();
    ASSERT_TRUE(brisel);
    EXPECT_EQ(brisel->Edit()->text(), "A1B2");
    brisel->Edit()->clear();
    QTest::keyClicks(brisel->Edit(), "cafe0001");
    EXPECT_EQ(brisel->Edit()->text(), "CAFE0001");
    QTest::keyClick(brisel->Edit(), Qt::Key_Return);
    pump(3000, [this] { return !tela; });
    EXPECT_FALSE(tela);
    EXPECT_EQ(vehicle->Answers(), (QStringList{"56 01 02 03 04 05 06", "59 CAFE0001"}));
    CommonDialogs::CloseAll();
    Settle();
    SetDialogService(&dialogs);
}

// A data request during an actuator test (no adjustment entry to read a type from) uses the
// older form's default: hexadecimal, one digit per byte.
TEST_F(ActuatorScreens, ADataRequestDuringAnActuatorTestUsesTheDefaultType)
{
    open(kMotor, veiculoCom(kMotor, "actuators", 2, QJsonArray{QJsonObject{{"waitMs", 600000}}}));
    openList(toActuators);
    ASSERT_FALSE(HasFatalFailure());
    openTest(2);
    ASSERT_FALSE(HasFatalFailure());
    press(1);
    pump(300);
    respostas = {{1, "A7"}};
    sim->SendUnsolicited(0x56, kM + QByteArray("\x00\x03\x02", 3));
    pump(500, [this] { return !entradas.isEmpty(); });
    EXPECT_EQ(entradas.value(0), "Texto EntradaDados|Aguarde enquanto o procedimento é executado. (2 chr)|0|2");
    pump(300);
    EXPECT_EQ(vehicle->Answers().value(0), "56 0A 07");
    ASSERT_TRUE(tela);
}

// Leaving while the scanner waits for an answer to its message: the finish waits for the
// answer, goes as soon as the scanner closes the message itself, and at most 30 s otherwise.
TEST_F(ActuatorScreens, TheFinishWaitsForAnAnswerButNotForever)
{
    struct Case
    {
        const char *name;
        qint64 closeMessageAfterMs; // 0: never
        qint64 finishBeforeMs;
    };
    const Case cases[] = {{"the scanner closes its message", 1000, 2000}, {"nobody answers", 0, 31000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        open(kMotor);
        openList(toActuators);
        ASSERT_FALSE(HasFatalFailure());
        openTest(1);
        ASSERT_FALSE(HasFatalFailure());
        dialogs.valueAnswers.clear(); // the ignition message stays unanswered
        press(1);
        pump(1000, [this] { return dialogs.called("ScannerMessage 1 1 2 "); });
        ASSERT_TRUE(app->connectionManager->GetBrisel()->GetAguardandoRespostaUsuario());
        const qint64 saida = clock.nowMs();
        QTest::keyClick(tela, Qt::Key_Escape);
        pump(500);
        EXPECT_EQ(conta(kFinalizaAtuador), 0) << "finished under an open question";
        if (c.closeMessageAfterMs > 0) {
            pump(c.closeMessageAfterMs - 500);
            sim->SendUnsolicited(0x54, kM);
        }
        pump(40000, [this] { return conta(kFinalizaAtuador) > 0; });
        EXPECT_EQ(conta(kFinalizaAtuador), 1);
        EXPECT_LT(clock.nowMs() - saida, c.finishBeforeMs);
        pump(15000, [this] { return !tela; });
        EXPECT_FALSE(tela);
        TearDown();
        log.clear();
    }
}

// Back on a running test: the stream stops, the test is finished, and without the scanner's
// report the screen waits ten seconds from the scanner's last word, counting down, then closes.
TEST_F(ActuatorScreens, WithoutAFinishReportTheScreenClosesAfterTenSeconds)
{
    open(kMotor, veiculoCom(kMotor, "actuators", 1, QJsonArray{QJsonObject{{"waitMs", 600000}}}));
    openList(toActuators);
    ASSERT_FALSE(HasFatalFailure());
    openTest(1);
    ASSERT_FALSE(HasFatalFailure());
    press(1);
    pump(500);
    const int antes = int(sim->ReceivedFrames().size());
    QTest::keyClick(tela, Qt::Key_Backspace);
    pump(2000, [this] { return conta(kFinalizaAtuador) > 0; });
    const QList<quint8> saida = comandos(antes);
    ASSERT_GE(saida.size(), 2);
    EXPECT_EQ(saida.mid(0, 2), (QList<quint8>{kFinalizaContinuo, kFinalizaAtuador}));
    const qint64 finalizou = clock.nowMs();
    pump(8000);
    ASSERT_TRUE(tela) << "closed before the countdown ended";
    pump(5000, [this] { return !tela; });
    EXPECT_FALSE(tela);
    EXPECT_GE(clock.nowMs() - finalizou, 9000);
    EXPECT_LE(clock.nowMs() - finalizou, 11500);
    EXPECT_TRUE(log.contains("csAguardaAjusteFinalizado - not atuador / not ajuste - estorou timeout"));
    ASSERT_EQ(menu->Steps().Journal()->Tests().size(), 1u);
    EXPECT_EQ(menu->Steps().Journal()->Tests()[0].outcome, DiagnosisJournal::Outcome::TimedOut);
    for (int segundos = 10; segundos >= 1; --segundos)
        EXPECT_TRUE(log.contains(
            QStringLiteral("csAguardaAjusteFinalizado - ainda não estorou timeout, Contagem Regressiva: %1")
                .arg(segundos)));
    EXPECT_EQ(conta(kFinalizaAtuador), 1);
}

// A signalling text blinks ten times at 200 ms with the buttons held, then stays; a user status
// shows for a second; neither stops the step machine, which keeps refreshing the values.
TEST_F(ActuatorScreens, SignallingBlinksAndStatusesPassWhileTheTestRuns)
{
    open(kMotor, veiculoCom(kMotor, "actuators", 1, QJsonArray{QJsonObject{{"waitMs", 600000}}}));
    openList(toActuators);
    ASSERT_FALSE(HasFatalFailure());
    openTest(1);
    ASSERT_FALSE(HasFatalFailure());
    press(1);
    pump(500);
    ASSERT_TRUE(tela->Botao(1)->isEnabled());
    sim->SendUnsolicited(0x4F, kM + QByteArray("\x00\x04", 2));
    pump(50, [this] { return !tela->FimSinalizacao(); });
    ASSERT_FALSE(tela->FimSinalizacao());
    EXPECT_EQ(tela->Alerta()->text(), "Pise no acelerador até o fim e solte.");
    int trocas = 0;
    bool visivel = tela->Alerta()->isVisibleTo(tela);
    const qint64 inicio = clock.nowMs();
    while (!tela->FimSinalizacao() && clock.nowMs() - inicio < 5000) {
        EXPECT_FALSE(tela->Botao(1)->isEnabled());
        pump(25);
        if (tela->Alerta()->isVisibleTo(tela) != visivel) {
            visivel = !visivel;
            ++trocas;
        }
    }
    EXPECT_TRUE(tela->FimSinalizacao());
    EXPECT_EQ(trocas, 10); // the tenth change leaves it shown
    EXPECT_GE(clock.nowMs() - inicio, 1900);
    EXPECT_LE(clock.nowMs() - inicio, 2300);
    EXPECT_TRUE(tela->Alerta()->isVisibleTo(tela));
    EXPECT_TRUE(tela->Botao(1)->isEnabled());
    // A user status (0x46): a second on screen, the values refreshing under it.
    const QString antes = tela->Lista()->Detail(1);
    sim->SendUnsolicited(0x46, kM + QByteArray("\x00\x00\x00\x03", 4));
    pump(100, [this] { return dialogs.StatusShownByMessageNumber(); });
    ASSERT_TRUE(dialogs.StatusShowing());
    EXPECT_EQ(dialogs.status, "Aguarde enquanto o procedimento é executado.");
    pump(800);
    EXPECT_TRUE(dialogs.StatusShowing());
    EXPECT_EQ(tela->TmrControl().Tag(), TfrmAtuAjuOrva6::csAtualizaValores);
    pump(400);
    EXPECT_FALSE(dialogs.StatusShowing());
    pump(1000, [this, antes] { return tela->Lista()->Detail(1) != antes; });
    EXPECT_NE(tela->Lista()->Detail(1), antes);
    EXPECT_TRUE(tela->TmrControl().Enabled());
}

// Through a security gateway the scanner is asked whether the gateway is open before a test
// opens; a closed gateway says so and opens nothing.
TEST_F(ActuatorScreens, ThroughAGatewayATestOpensOnlyWhenTheGatewayIsOpen)
{
    struct Case
    {
        const char *name;
        char state;
        bool opens;
    };
    const Case cases[] = {{"closed", 0x00, false}, {"open", 0x01, true}};
    open(kMotor);
    openList(toAdjusts);
    ASSERT_FALSE(HasFatalFailure());
    app->connectionManager->SetDiagnosticoSGW(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        const char state = c.state;
        sim->SetHandler(0x68, [state](const QByteArray &) {
            return ScannerSimulator::Reply(0x68, QByteArray("\x0A", 1) + QByteArray(1, state));
        });
        const int antes = int(sim->ReceivedFrames().size());
        QTest::keyClick(lista, Qt::Key_Return);
        EXPECT_TRUE(comandos(antes).contains(0x68));
        tela = qobject_cast<TfrmAtuAjuOrva6 *>(ScreenHost::Instance().Top());
        EXPECT_EQ(bool(tela), c.opens);
        EXPECT_EQ(dialogs.called("Information Atencao/lblSemAutenticacaoSgw"), !c.opens);
        EXPECT_TRUE(dialogs.called("ShowStatus aguarde"));
    }
    ASSERT_TRUE(tela);
    QTest::keyClick(tela, Qt::Key_Escape);
    pump(15000, [this] { return !tela; });
    EXPECT_FALSE(tela);
}

// A minute without values during a test with parameters shows the wait status (Escape still
// leaves under it), unless the scanner has paused its keep-alive: then the silence is expected.
TEST_F(ActuatorScreens, AMinuteOfSilenceShowsTheWaitStatusUnlessTheKeepAliveIsPaused)
{
    struct Case
    {
        const char *name;
        bool keepAlivePaused;
    };
    const Case cases[] = {{"silent scanner", false}, {"keep-alive paused", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(kMotor, veiculoCom(kMotor, "actuators", 1, QJsonArray{QJsonObject{{"waitMs", 600000}}}));
        openList(toActuators);
        ASSERT_FALSE(HasFatalFailure());
        openTest(1);
        ASSERT_FALSE(HasFatalFailure());
        press(1);
        pump(1000);
        if (c.keepAlivePaused) {
            sim->SendUnsolicited(0x4A, QByteArray(1, '\0'));
            pump(100);
            ASSERT_TRUE(menu->Steps().GetKeepAlivePausado());
        }
        vehicle->SetLivePeriodMs(10000000);
        dialogs.calls.clear();
        pump(59000);
        EXPECT_FALSE(dialogs.called("ShowStatus Aguarde"));
        pump(3000);
        EXPECT_EQ(dialogs.called("ShowStatus Aguarde"), !c.keepAlivePaused) << dialogs.calls.join('\n').toStdString();
        EXPECT_EQ(dialogs.calls.count("ShowStatus Aguarde"), c.keepAlivePaused ? 0 : 1);
        EXPECT_EQ(tela->TmrControl().Tag(), TfrmAtuAjuOrva6::csAtualizaValores);
        EXPECT_TRUE(tela->LeavesUnderStatus());
        QTest::keyClick(tela, Qt::Key_Escape);
        pump(15000, [this] { return !tela; });
        EXPECT_FALSE(tela);
        EXPECT_EQ(conta(kFinalizaAtuador), 1);
        TearDown();
        log.clear();
    }
}

// Every way out of a started test leaves it finished in the scanner, once.
TEST_F(ActuatorScreens, EveryWayOutOfAStartedTestFinishesIt)
{
    enum class Saida { Back, ScannerEnd, ScannerEndInsideACommand, StopFails, HostCloses, DiagnosisEnds, Destroyed };
    struct Case
    {
        const char *name;
        Saida saida;
        int finishes; // finish commands sent by the PC
        DiagnosisJournal::Outcome desfecho; // as the diagnosis's journal notes it
    };
    using D = DiagnosisJournal::Outcome;
    const Case cases[] = {
        // This relay never reports its end: the wait for it runs out.
        {"back", Saida::Back, 1, D::TimedOut},
        {"the scanner's end", Saida::ScannerEnd, 0, D::FinishedByScanner},
        {"the scanner's end inside an increment", Saida::ScannerEndInsideACommand, 0, D::FinishedByScanner},
        {"stopping the stream fails", Saida::StopFails, 1, D::Cancelled},
        {"the host closes the screen", Saida::HostCloses, 1, D::Cancelled},
        {"the diagnosis ends", Saida::DiagnosisEnds, 1, D::Cancelled},
        {"the screen is destroyed", Saida::Destroyed, 1, D::Cancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(kMotor, veiculoCom(kMotor, "actuators", 1, QJsonArray{QJsonObject{{"waitMs", 600000}}}));
        openList(toActuators);
        ASSERT_FALSE(HasFatalFailure());
        openTest(1);
        ASSERT_FALSE(HasFatalFailure());
        press(1);
        pump(500);
        ASSERT_TRUE(tela->Iniciado());
        const std::shared_ptr<DiagnosisJournal> diario = menu->Steps().Journal();
        switch (c.saida) {
        case Saida::Back:
            QTest::keyClick(tela, Qt::Key_Escape);
            break;
        case Saida::ScannerEnd:
            sim->SendUnsolicited(0x45, kM);
            break;
        case Saida::ScannerEndInsideACommand:
            sim->SetHandler(0x22, [](const QByteArray &) {
                ScannerSimulator::Response r = ScannerSimulator::Ack(0x22);
                r.unsolicited << FrameCodec::Build(0x43, kM);
                return r;
            });
            press(1);
            break;
        case Saida::StopFails:
            sim->SetHandler(kFinalizaContinuo, [](const QByteArray &) { return ScannerSimulator::Response{}; });
            QTest::keyClick(tela, Qt::Key_Escape);
            break;
        case Saida::HostCloses:
            tela->Finish(0);
            break;
        case Saida::DiagnosisEnds:
            menu->Steps().Encerra();
            break;
        case Saida::Destroyed:
            delete tela.data();
            break;
        }
        pump(30000, [this] { return !tela; });
        pump(500);
        EXPECT_FALSE(tela);
        EXPECT_EQ(conta(kFinalizaAtuador), c.finishes);
        ASSERT_EQ(diario->Tests().size(), 1u);
        EXPECT_EQ(diario->Tests()[0].outcome, c.desfecho);
        if (c.finishes > 0 && c.saida != Saida::StopFails) {
            const QList<quint8> todos = comandos();
            const qsizetype fim = todos.indexOf(kFinalizaAtuador);
            EXPECT_TRUE(todos.mid(0, fim).contains(kFinalizaContinuo)) << "the stream was not stopped first";
        }
        if (c.saida == Saida::DiagnosisEnds) {
            // Finished before the diagnosis ended in the scanner.
            const QList<quint8> todos = comandos();
            EXPECT_LT(todos.indexOf(kFinalizaAtuador), todos.lastIndexOf(0x74));
        }
        TearDown();
        log.clear();
    }
}

struct ShotCase
{
    const char *nome;
    TMnuIdioma db;
    TTipoIdioma app;
};

class ActuatorScreenshots : public ActuatorScreens, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(ActuatorScreenshots, TheListAndARunningTest)
{
    const ShotCase &c = GetParam();
    open(kMotor, veiculoCom(kMotor, "actuators", 3, QJsonArray{QJsonObject{{"waitMs", 600000}}}), c.db, c.app);
    openList(toActuators);
    ASSERT_FALSE(HasFatalFailure());
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../actuators");
    EXPECT_EQ(lista->Subtitulo()->text(), TraduzUpper("atuadores") + " (1/1)");
    SaveScreenshot(lista, pasta, QStringLiteral("lista-") + c.nome);
    openTest(3);
    ASSERT_FALSE(HasFatalFailure());
    press(1);
    pump(2000, [this] { return !tela->Lista()->Detail(0).isEmpty() && !tela->Lista()->Detail(1).isEmpty(); });
    QTest::keyClick(tela, Qt::Key_Right);
    EXPECT_EQ(tela->Title(), TraduzUpper("atuadores"));
    EXPECT_FALSE(tela->Lista()->Detail(1).isEmpty());
    SaveScreenshot(tela, pasta, QStringLiteral("teste-") + c.nome);
    // A signalling text after its blinking, in the test's own language.
    sim->SendUnsolicited(0x4F, kM + QByteArray("\x00\x04", 2));
    pump(3000, [this] { return !tela->FimSinalizacao(); });
    pump(3000, [this] { return tela->FimSinalizacao(); });
    EXPECT_TRUE(tela->Alerta()->isVisibleTo(tela));
    EXPECT_FALSE(tela->Alerta()->text().isEmpty());
    SaveScreenshot(tela, pasta, QStringLiteral("sinalizacao-") + c.nome);
}

INSTANTIATE_TEST_SUITE_P(Languages, ActuatorScreenshots,
                         ::testing::Values(ShotCase{"pt", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &_Info) { return std::string(_Info.param.nome); });
