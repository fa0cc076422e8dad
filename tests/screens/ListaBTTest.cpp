// The Bluetooth device picker driven through the connection manager, over the classic
// transport on a scripted adapter.

#include "FakeBluetoothAdapter.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClass_BluetoothLib.h"
#include "TClass_JsonIni.h"
#include "TfrmListaBT.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test starts with the picker already open on the Portuguese search results. Members are
// declared in an order that lets manager take dir's path, which is built before it.
class ListaBT : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The subscription is held in tokens, which is declared last and therefore destroyed
        // first. The event cannot call Mostra while the manager or dialogs are being destroyed.
        tokens.push_back(manager.Event_MostraListaBT.Subscribe([this] { TfrmListaBT::Mostra(manager); }));
        Abre(TTipoIdioma::Portugues, {});
    }
    // The search found the workshop's paired scanner, another one and a phone; _lembrado is
    // the scanner remembered from the last connection.
    void Abre(TTipoIdioma _idioma, const QString &_lembrado)
    {
        UseLanguage(_idioma);
        manager.SetConfLocal(&conf, QDir(dir.path()).filePath("conf_locais.jsn"));
        // The factory runs when a connection is created, so each new facade gets a fresh fake
        // adapter. adapter is left pointing at it, while the facade owns it.
        manager.SetDiagFactory([this](TTypeConexao tipo) {
            auto a = std::make_unique<FakeBluetoothAdapter>(clock);
            adapter = a.get();
            // The headset is paired but never found, and BT-OFICINA is both paired and found. BT-2
            // and the phone are found only.
            adapter->paired = {{"BT-OFICINA", "00:00:00:00:00:01"}, {"Fone JBL", "00:00:00:00:00:09"}};
            adapter->discovered = {
                {"BT-OFICINA", "00:00:00:00:00:01"}, {"BT-2", "00:00:00:00:00:02"}, {"Celular", "00:00:00:00:00:03"}};
            return std::make_unique<TClassDiagBrisel>(
                std::make_unique<TClass_Brisel>(std::make_unique<TClass_BriselConexao>(
                                                    tipo, std::make_unique<TClass_BluetoothLib>(std::move(a), clock)),
                                                clock));
        });
        // The stored connection type is Bluetooth. DEVICE_NAME holds the remembered scanner; an
        // empty value makes the manager search and show the picker.
        conf.AddString("EQUIPAMENTO", "TIPO_CONEXAO", "BLUETOOTH");
        conf.AddString("EQUIPAMENTO", "PORTA_USB", "ttyUSB0");
        conf.AddString("EQUIPAMENTO", "DEVICE_NAME", _lembrado);
        manager.LoadInfoLocal();
        manager.CreateConnection();
        // Running the pending action starts a single discovery with 6000. The picker does not
        // exist until that discovery finishes.
        manager.ExecutaAcaoPendente(); // the search
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->discoveries, QList<int>{6000});
        adapter->finishDiscovery(); // it ends: the list is built from the event loop
        Settle();
        // picker is null if the top screen is absent or is not the picker, which is the case when
        // a remembered scanner was found.
        picker = qobject_cast<TfrmListaBT *>(ScreenHost::Instance().Top());
    }
    void Fecha()
    {
        // Only the top screen is finished. Settle then lets its closing reach the event loop
        // before the next Abre or the fixture's destruction.
        if (ScreenHost::Instance().Top())
            ScreenHost::Instance().Top()->Finish(0);
        Settle();
    }
    void TearDown() override { Fecha(); }

    QTemporaryDir dir;
    ManualClock clock;
    TClass_JsonIni conf;
    RecordingDialogs dialogs;
    // TClassConnectionManager takes dir.path() and the clock, so both must be declared before it.
    TClassConnectionManager manager{dir.path(), clock};
    FakeBluetoothAdapter *adapter = nullptr;
    TfrmListaBT *picker = nullptr;
    std::vector<EventToken> tokens; // dropped first
};

} // namespace

TEST_F(ListaBT, ListsTheFoundScannersWithThePairedMarked)
{
    struct Caso
    {
        TTipoIdioma idioma;
        const char *titulo;
        const char *pareado;
        const char *arquivo;
    };
    for (const Caso &c : {Caso{TTipoIdioma::Portugues, "DISPOSITIVOS BLUETOOTH", "BT-OFICINA (pareado)", "ptBr"},
                          Caso{TTipoIdioma::Alemao, "BLUETOOTH-GERÄTE", "BT-OFICINA (gekoppelt)", "de"}}) {
        SCOPED_TRACE(c.arquivo);
        // The first case reuses the picker that SetUp opened in Portuguese. The German case closes
        // it and searches again.
        if (c.idioma != TTipoIdioma::Portugues) {
            Fecha();
            Abre(c.idioma, {});
        }
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->Title(), QString::fromUtf8(c.titulo));
        // Paired first and once; only scanners ("BT-" names), not the phone or headset.
        ASSERT_EQ(picker->Lista()->count(), 2);
        EXPECT_EQ(picker->Lista()->item(0)->text(), QString::fromUtf8(c.pareado));
        EXPECT_EQ(picker->Lista()->item(1)->text(), "BT-2");

        picker->show();
        for (QPushButton *b : picker->findChildren<QPushButton *>())
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 16, b->width()) << b->text().toStdString();
        const QString shots = QStringLiteral(ORVA6_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        EXPECT_TRUE(picker->grab().save(shots + "/bluetooth-picker-" + c.arquivo + ".png"));
    }
}

TEST_F(ListaBT, TheRememberedScannerConnectsWithoutThePicker)
{
    Fecha();
    // The facade from SetUp is destroyed and the record of dialog calls cleared, so the checks see
    // only this second open.
    manager.DestroyDiag();
    Settle();
    dialogs.calls.clear();
    picker = nullptr;
    // With BT-2 remembered and found, the manager goes straight to connecting. No picker opens and
    // the search status is never hidden by it.
    Abre(TTipoIdioma::Portugues, "BT-2");
    EXPECT_EQ(ScreenHost::Instance().Top(), nullptr);
    EXPECT_FALSE(dialogs.called("HideStatus"));
    EXPECT_EQ(manager.GetAcaoPendente(), TTypeAction::aacConnectDevice);
    // The pairing is refused, so the connection attempt ends in the message that it was not
    // possible to connect.
    adapter->pairingError = "PairingError"; // refused on the scanner: the attempt ends
    manager.ExecutaAcaoPendente();
    EXPECT_EQ(adapter->pairingRequests, QStringList{"BT-2"});
    EXPECT_TRUE(dialogs.called("Information Informacao/naoPossivelConectar"));
}

TEST_F(ListaBT, AnEmptySearchSaysWhatToCheck)
{
    Fecha();
    manager.DestroyDiag();
    Settle();
    // This search finds only a phone, and the picker then opens with no scanner to list.
    manager.SetDiagFactory([this](TTypeConexao tipo) {
        auto a = std::make_unique<FakeBluetoothAdapter>(clock);
        adapter = a.get();
        adapter->discovered = {{"Celular", "00:00:00:00:00:03"}};
        return std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(tipo, std::make_unique<TClass_BluetoothLib>(std::move(a), clock)),
            clock));
    });
    manager.CreateConnection();
    manager.ExecutaAcaoPendente();
    adapter->finishDiscovery();
    Settle();
    picker = qobject_cast<TfrmListaBT *>(ScreenHost::Instance().Top());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Lista()->count(), 0);
    bool dica = false;
    for (QLabel *l : picker->findChildren<QLabel *>())
        dica = dica || l->text() == Traduz("nenhumScannerBT");
    EXPECT_TRUE(dica);
    // The label is compared with Traduz's result, so this check makes sure that result is not
    // simply the key itself.
    EXPECT_NE(Traduz("nenhumScannerBT"), "nenhumScannerBT");
}

TEST_F(ListaBT, TheSearchStatusGoesBeforeThePickerOpens)
{
    ASSERT_NE(picker, nullptr);
    // The search status has to be shown first and hidden after it, before the picker appears.
    const qsizetype mostrou = dialogs.calls.indexOf("ShowStatus localizandoBT");
    const qsizetype escondeu = dialogs.calls.lastIndexOf("HideStatus");
    EXPECT_GE(mostrou, 0);
    EXPECT_GT(escondeu, mostrou);
}

TEST_F(ListaBT, TouchingALineConnectsToThatDevice)
{
    ASSERT_NE(picker, nullptr);
    // The click lands at the row's centre in viewport coordinates, which is where the list takes
    // mouse input.
    const QRect linha = picker->Lista()->visualItemRect(picker->Lista()->item(1));
    QTest::mouseClick(picker->Lista()->viewport(), Qt::LeftButton, {}, linha.center());
    Settle();
    EXPECT_EQ(ScreenHost::Instance().Top(), nullptr);
    EXPECT_EQ(manager.GetAcaoPendente(), TTypeAction::aacConnectDevice);
    adapter->pairingError = "PairingError";
    manager.ExecutaAcaoPendente();
    // BT-2 was found but is not paired, so the classic transport asks to pair before connecting.
    EXPECT_EQ(adapter->pairingRequests, QStringList{"BT-2"}); // classic and not paired: pairing first
}

TEST_F(ListaBT, EnterChoosesTheHighlightedLine)
{
    ASSERT_NE(picker, nullptr);
    // The single service answer offers the Serial Port Profile's UUID. connectAfterMs = −1 keeps
    // the socket from ever connecting, so the attempt ends in the no-device message.
    adapter->serviceAnswers = {{{{"SerialPort", "{00001101-0000-1000-8000-00805F9B34FB}"}}, {}}};
    adapter->connectAfterMs = -1; // the scanner never takes the connection
    // The highlighted row is the first one, BT-OFICINA. It is already paired, so no pairing is
    // asked and the socket goes to its address.
    QTest::keyClick(picker, Qt::Key_Enter);
    Settle();
    manager.ExecutaAcaoPendente();
    // Paired: no pairing, a serial socket to its address.
    EXPECT_TRUE(adapter->pairingRequests.isEmpty());
    ASSERT_NE(adapter->socket, nullptr);
    EXPECT_EQ(adapter->socket->device, "00:00:00:00:00:01");
    EXPECT_TRUE(dialogs.called("Information Informacao/nenhumDispositivo"));
}

TEST_F(ListaBT, BackForgetsTheLinkAndDestroysTheFacade)
{
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->BotaoVoltar(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(ScreenHost::Instance().Top(), nullptr);
    // Going back leaves no connection, and the connection type and USB port are written as empty
    // strings, so nothing is remembered for the next start.
    EXPECT_FALSE(manager.GetConnectionCreated());
    EXPECT_EQ(conf.ReadString("EQUIPAMENTO", "TIPO_CONEXAO", "?"), "");
    EXPECT_EQ(conf.ReadString("EQUIPAMENTO", "PORTA_USB", "?"), "");
}

TEST_F(ListaBT, ReloadAsksForTheScannerFamily)
{
    ASSERT_NE(picker, nullptr);
    // The recorded answer "1" chooses one of the two scanner families offered by the two-choice
    // dialog.
    dialogs.valueAnswers.push_back("1");
    QTest::mouseClick(picker->BotaoRecarregar(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(dialogs.called("TwoChoice atencao/tipoEquipamento familiaV3|familiaV6"));
    // The facade the picker came from is gone; the answer made a new one that searches.
    EXPECT_TRUE(manager.GetConnectionCreated());
    EXPECT_EQ(manager.GetAcaoPendente(), TTypeAction::aacSearchDevices);
}
