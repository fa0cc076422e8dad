// The automatic search as a technician runs it under ./run, by keys alone: the Luma's systems
// screen, its "AUTO" search line, the search on the scanner of ./run with every vehicle, the
// result, one of its systems up to a communicating diagnosis; then the same result again from
// the main menu's recently-accessed choice.

#include "AppRun.h"
#include "CommonDialogs.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreensTestSupport.h"
#include "TClassConnectionManager.h"
#include "TClassMenu.h"
#include "TfrmBuscaAutomaticaOrva6.h"
#include "TfrmEscolhaUltimosOrva6.h"
#include "TfrmGrupoModeloOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmMontadorasOrva6.h"
#include "TfrmMsgOrva6.h"
#include "TfrmResultadoBuscaAutomaticaOrva6.h"
#include "TfrmSistemasOrva6.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

TEST_F(AppRun, AnAutomaticSearchAndItsResultByKeys)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    QStringList veiculos;
    for (const QFileInfo &f : QDir(QStringLiteral(VEHICLES_DIR)).entryInfoList({"*.json"}, QDir::Files, QDir::Name))
        veiculos << QStringLiteral("--vehicle") << f.filePath();
    veiculos << QStringLiteral("--any-system") << QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json");
    ASSERT_TRUE(StartSim(veiculos));
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    const auto tecla = &AppRun::KeyToTop;
    QStringList perguntas;
    auto confirma = [&] {
        if (CommonDialogs::MessageShowing() && CommonDialogs::Message()->isVisible()) {
            perguntas << CommonDialogs::ShownMessageKey();
            CommonDialogs::Message()->PressRight();
        }
    };
    // Passenger cars, TARVEN, LUMA, LUMA 1.6 FLEX.
    QTest::keyClick(m, Qt::Key_Return);
    Settle();
    ASSERT_NE(dynamic_cast<TfrmMontadorasOrva6 *>(ScreenHost::Instance().Top()), nullptr);
    tecla(Qt::Key_Return);
    ASSERT_NE(dynamic_cast<TfrmGrupoModeloOrva6 *>(ScreenHost::Instance().Top()), nullptr);
    tecla(Qt::Key_Right);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    auto *sis = dynamic_cast<TfrmSistemasOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_NE(sis, nullptr);
    ASSERT_EQ(MenuModel()->ModeloSelecionado()->FID, 1102u);
    // The "AUTO" tile: the parts shop, then the search of every system.
    tecla(Qt::Key_Down);
    ASSERT_TRUE(MenuModel()->BuscaAutomatica());
    tecla(Qt::Key_Return);

    TfrmResultadoBuscaAutomaticaOrva6 *resultado = nullptr;
    bool progresso = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            confirma();
            // The search under its progress dialog, as the technician sees it.
            auto *busca = dynamic_cast<TfrmBuscaAutomaticaOrva6 *>(ScreenHost::Instance().Top());
            if (busca && !progresso && CommonDialogs::ProgressShowing()) {
                progresso = true;
                const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../autosearch");
                QDir().mkpath(pasta);
                EXPECT_TRUE(busca->window()->grab().save(pasta + QStringLiteral("/search-progress-pt.png")));
            }
            resultado = dynamic_cast<TfrmResultadoBuscaAutomaticaOrva6 *>(ScreenHost::Instance().Top());
            return resultado && resultado->Carregada();
        },
        90000))
        << perguntas.join(QLatin1Char('|')).toStdString() << " " << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_TRUE(progresso);
    ScreenList *l = resultado->Lista();
    ASSERT_EQ(l->count(), 3);
    const QStringList sistemas{"MOTRONIX T4 FLEX", "ABS BR9", "AUTOSHIFT 6"};
    const QStringList dtcs{"DTC: 5", "DTC: 2", "DTC: 2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l->item(i)->text(), sistemas[i]);
        EXPECT_EQ(l->Side(i), dtcs[i]);
    }

    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    TfrmMenuDiagnosticoOrva6 *diag = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            confirma();
            diag = dynamic_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
            return diag && diag->Tab(TMenuOptionTCUI::optionT)->isEnabled();
        },
        90000))
        << perguntas.join(QLatin1Char('|')).toStdString() << " " << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_EQ(diag->Steps().SistemaID(), 102);

    // Back to the result, then the search and the systems screen close behind it.
    QTest::keyClick(diag, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([] { return CommonDialogs::MessageShowing(); }, 5000));
    CommonDialogs::Message()->PressRight();
    ASSERT_TRUE(WaitFor(
        [&] {
            confirma();
            return ScreenHost::Instance().Top() == resultado && !CommonDialogs::MessageShowing();
        },
        30000));
    tecla(Qt::Key_Escape);
    ASSERT_EQ(ScreenHost::Instance().Top(), sis);
    tecla(Qt::Key_Home);
    ASSERT_EQ(ScreenHost::Instance().Depth(), 0);

    // The recently-accessed button, its second choice: the scanner's record of this search.
    m->activateWindow();
    QTest::keyClick(m, Qt::Key_Right);
    QTest::keyClick(m, Qt::Key_Return);
    ASSERT_TRUE(WaitFor(
        [&] {
            confirma();
            return dynamic_cast<TfrmEscolhaUltimosOrva6 *>(ScreenHost::Instance().Top()) != nullptr;
        },
        30000));
    tecla(Qt::Key_Right);
    tecla(Qt::Key_Return);
    ASSERT_TRUE(WaitFor(
        [&] {
            resultado = dynamic_cast<TfrmResultadoBuscaAutomaticaOrva6 *>(ScreenHost::Instance().Top());
            return resultado && resultado->Carregada();
        },
        30000))
        << CommonDialogs::ShownMessageKey().toStdString();
    ASSERT_EQ(resultado->Lista()->count(), 3);
    EXPECT_EQ(resultado->Lista()->item(1)->text(), QStringLiteral("ABS BR9"));
    EXPECT_NE(resultado->Lista()->Detail(0), QString()) << "the vehicle of the search";
    tecla(Qt::Key_Escape);
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
}
