// The Bluetooth device picker driven through the connection manager with a fake adapter.

#include "FakeBluetooth.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "TClassConnectionManager.h"
#include "TClass_JsonIni.h"
#include "TfrmListaBT.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ListaBT : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseLanguage(TTipoIdioma::Portugues);
        manager.SetConfLocal(&conf, QDir(dir.path()).filePath("conf_locais.jsn"));
        manager.SetDiagFactory([this](TTypeConexao tipo) {
            auto bt = std::make_unique<FakeBluetooth>(QStringList{"BT-OFICINA"}, QStringList{"BT-OFICINA", "BT-2"});
            fake = bt.get();
            return std::make_unique<TClassDiagBrisel>(
                std::make_unique<TClass_Brisel>(std::make_unique<TClass_BriselConexao>(tipo, std::move(bt)), clock));
        });
        manager.Event_MostraListaBT = [this] { TfrmListaBT::Mostra(manager); };
        conf.AddString("EQUIPAMENTO", "TIPO_CONEXAO", "BLUETOOTH");
        conf.AddString("EQUIPAMENTO", "PORTA_USB", "ttyUSB0");
        manager.LoadInfoLocal();
        manager.CreateConnection();
        manager.ExecutaAcaoPendente(); // the search
        fake->FEvent_FimBusca(); // it ends: nothing remembered, so the picker opens
        picker = qobject_cast<TfrmListaBT *>(ScreenHost::Instance().Top());
    }
    void TearDown() override
    {
        if (ScreenHost::Instance().Top())
            ScreenHost::Instance().Top()->Finish(0);
        Settle();
    }

    QTemporaryDir dir;
    ManualClock clock;
    TClass_JsonIni conf;
    RecordingDialogs dialogs;
    TClassConnectionManager manager{dir.path(), clock};
    FakeBluetooth *fake = nullptr;
    TfrmListaBT *picker = nullptr;
};

} // namespace

TEST_F(ListaBT, ListsTheFoundScannersWithThePairedMarked)
{
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Title(), "DISPOSITIVOS BLUETOOTH");
    ASSERT_EQ(picker->Lista()->count(), 2);
    EXPECT_EQ(picker->Lista()->item(0)->text(), "BT-OFICINA (pareado)");
    EXPECT_EQ(picker->Lista()->item(1)->text(), "BT-2");

    picker->show();
    for (QPushButton *b : picker->findChildren<QPushButton *>())
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 16, b->width()) << b->text().toStdString();
    const QString shots = QStringLiteral(ORVA6_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    EXPECT_TRUE(picker->grab().save(shots + "/bluetooth-picker-ptBr.png"));
}

TEST_F(ListaBT, TouchingALineConnectsToThatDevice)
{
    ASSERT_NE(picker, nullptr);
    const QRect linha = picker->Lista()->visualItemRect(picker->Lista()->item(1));
    QTest::mouseClick(picker->Lista()->viewport(), Qt::LeftButton, {}, linha.center());
    Settle();
    EXPECT_EQ(ScreenHost::Instance().Top(), nullptr);
    EXPECT_EQ(manager.GetAcaoPendente(), TTypeAction::aacConnectDevice);
    manager.ExecutaAcaoPendente();
    EXPECT_EQ(fake->parearCom, QStringList{"BT-2"}); // classic and not paired: pairing first
}

TEST_F(ListaBT, EnterChoosesTheHighlightedLine)
{
    ASSERT_NE(picker, nullptr);
    QTest::keyClick(picker, Qt::Key_Enter);
    Settle();
    manager.ExecutaAcaoPendente();
    EXPECT_EQ(fake->conectarCom, QStringList{"BT-OFICINA"});
}

TEST_F(ListaBT, BackForgetsTheLinkAndDestroysTheFacade)
{
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->BotaoVoltar(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(ScreenHost::Instance().Top(), nullptr);
    EXPECT_FALSE(manager.GetConnectionCreated());
    EXPECT_EQ(conf.ReadString("EQUIPAMENTO", "TIPO_CONEXAO", "?"), "");
    EXPECT_EQ(conf.ReadString("EQUIPAMENTO", "PORTA_USB", "?"), "");
}

TEST_F(ListaBT, ReloadAsksForTheScannerFamily)
{
    ASSERT_NE(picker, nullptr);
    dialogs.valueAnswers.push_back("1");
    QTest::mouseClick(picker->BotaoRecarregar(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(dialogs.called("TwoChoice atencao/tipoEquipamento familiaV3|familiaV6"));
    // The facade the picker came from is gone; the answer made a new one that searches.
    EXPECT_TRUE(manager.GetConnectionCreated());
    EXPECT_EQ(manager.GetAcaoPendente(), TTypeAction::aacSearchDevices);
}
