// The live-data manager: the frame handler (entries, format changes, the repeat filter, text
// over several frames, AI readings), the lists of pinned and visible parameters, and the start
// and stop of continuous reading against a scripted scanner.

#include "DebugCapture.h"
#include "QtPrinters.h"
#include "ScriptedScanner.h"
#include "TClassParamManager.h"

#include <gtest/gtest.h>

namespace {

// One entry: ID (2 bytes), format, four value bytes as sent.
QString entrada(quint16 id, quint8 formato, const char *valor)
{
    // Builds one 7-byte entry as hex text: the ID as four hex digits, high byte first, one format
    // byte, then the value bytes exactly as given.
    return HexaFromIntBE(id, 4) + QLatin1Char(' ') + HexaFromIntBE(formato, 2) + QLatin1Char(' ')
           + QString::fromLatin1(valor);
}

QString frame(const QStringList &entradas)
{
    // Every frame starts with two header bytes that the handler skips before reading 7-byte
    // entries.
    QString r = QStringLiteral("00 01");
    for (const QString &e : entradas)
        r = HexaAppend(r, e);
    return r;
}

class ParamHandlerTest : public ::testing::Test
{
protected:
    TClassParamContinuo *add(quint16 id)
    {
        // AddParam returns a pointer to the manager's stored copy, which is the object the frames
        // update.
        return m.AddParam(TClassParamContinuo(id, QStringLiteral("p%1").arg(id), QString()));
    }

    // Built from a default TBuscaBrisel; these tests feed frames straight to TrataDadosPids.
    TClassParamManager m{TClassParamManager::TBuscaBrisel{}};
};

TEST_F(ParamHandlerTest, EntriesFollowTheTwoHeaderBytes)
{
    add(1);
    add(2);
    add(3);
    m.TrataDadosPids(
        frame({entrada(1, 0x82, "41 20 00 00"), entrada(2, 0x82, "42 C8 00 00"), entrada(3, 0x82, "3F 80 00 00")}));
    // The stored hex reverses the four value bytes as sent: 41 20 00 00 becomes 00 00 20 41.
    EXPECT_EQ(m.GetParamByID(1)->ValueHex(), QStringLiteral("00 00 20 41"));
    EXPECT_EQ(m.GetParamByID(2)->ValueHex(), QStringLiteral("00 00 C8 42"));
    // The third entry lies in bytes 16 to 22.
    EXPECT_EQ(m.GetParamByID(3)->ValueHex(), QStringLiteral("00 00 80 3F"));
    // Set because at least one stored value changed.
    EXPECT_TRUE(m.FValorAlterado);
}

TEST_F(ParamHandlerTest, PartialEntryAtTheEndIsIgnored)
{
    add(1);
    add(3);
    // 2 + 7 + 5 bytes: counted as whole entries from the start of the data, the tail would be
    // read as an entry for parameter 3 that runs past the frame.
    m.TrataDadosPids(frame({entrada(1, 0x82, "41 20 00 00"), QStringLiteral("00 03 82 3F 80")}));
    // The whole first entry is still applied.
    EXPECT_EQ(m.GetParamByID(1)->ValueHex(), QStringLiteral("00 00 20 41"));
    // The 5-byte tail is dropped, so parameter 3 keeps its empty value and format 0.
    EXPECT_EQ(m.GetParamByID(3)->ValueHex(), QString());
    EXPECT_EQ(m.GetParamByID(3)->FFormato, 0);
}

TEST_F(ParamHandlerTest, EntriesOfOtherParametersOrUnreadableAreSkipped)
{
    add(1);
    // An entry for an ID with no parameter is skipped.
    m.TrataDadosPids(frame({entrada(9, 0x82, "41 20 00 00")}));
    // "4G" is not a hex byte, so the whole entry is skipped.
    m.TrataDadosPids(QStringLiteral("00 01 00 01 82 4G 20 00 00"));
    // A header alone and an empty frame hold no entries at all.
    m.TrataDadosPids(QStringLiteral("00 01"));
    m.TrataDadosPids(QString());
    EXPECT_EQ(m.GetParamByID(1)->ValueHex(), QString());
    // Nothing was stored, so the changed flag stays false.
    EXPECT_FALSE(m.FValorAlterado);
}

TEST_F(ParamHandlerTest, FormatChangeIsStoredAndLoggedOnce)
{
    add(1);
    DebugCapture log;
    m.TrataDadosPids(frame({entrada(1, 0x82, "41 20 00 00")}));
    // The same format with a new value logs nothing; only the two real changes are logged, in
    // decimal: 0x82 is 130 and 0x81 is 129.
    m.TrataDadosPids(frame({entrada(1, 0x82, "41 30 00 00")}));
    m.TrataDadosPids(frame({entrada(1, 0x81, "41 30 00 00")}));
    EXPECT_EQ(m.GetParamByID(1)->FFormato, 0x81);
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("********** Formato alterado de: 0 para: 130"),
                                        QStringLiteral("********** Formato alterado de: 130 para: 129")}));
}

TEST_F(ParamHandlerTest, UnchangedValueIsStoredAgainEveryFourthFrame)
{
    TClassParamContinuo *p = add(1);
    const QString f = frame({entrada(1, 0x82, "41 20 00 00")});
    QList<bool> alterado;
    for (int i = 0; i < 9; ++i) {
        // Reset before each frame so each element of alterado reflects that frame alone.
        m.FValorAlterado = false;
        m.TrataDadosPids(f);
        alterado << m.FValorAlterado;
    }
    // The first frame stores the value, the next three identical frames are filtered out and the
    // fourth repeat stores it again, so stores happen at frames 0, 4 and 8.
    EXPECT_EQ(alterado, (QList<bool>{true, false, false, false, true, false, false, false, true}));
    // The repeat count restarts whenever the value is stored again, so after frame 8 it is 0.
    EXPECT_EQ(p->FCountEqual, 0);

    m.FValorAlterado = false;
    m.TrataDadosPids(f);
    // One repeat, then a different value: the change is stored at once without waiting for the
    // fourth frame.
    m.TrataDadosPids(frame({entrada(1, 0x82, "41 30 00 00")}));
    EXPECT_TRUE(m.FValorAlterado);
    EXPECT_EQ(p->ValueHex(), QStringLiteral("00 00 30 41"));
}

TEST_F(ParamHandlerTest, TextArrivesInPiecesOverSeveralFrames)
{
    TClassParamContinuo *p = add(5);
    TClassParamContinuo *outro = add(6);
    // "VIN 1234": two pieces that continue (last byte FF), then the closing one; another
    // parameter's entry between them does not disturb the text.
    m.TrataDadosPids(frame({entrada(5, 0x6F, "56 49 4E FF")}));
    m.TrataDadosPids(frame({entrada(6, 0x82, "41 20 00 00"), entrada(5, 0x6F, "20 31 32 FF")}));
    // Nothing is shown until the closing piece arrives.
    EXPECT_EQ(p->GetValorFormatado(), QString());
    m.TrataDadosPids(frame({entrada(5, 0x6F, "33 34 00 00")}));
    // The closing piece, whose last byte is not FF, completes the text, and its trailing 00 bytes
    // add nothing to it.
    EXPECT_EQ(p->GetValorFormatado(), QStringLiteral("VIN 1234"));
    // The other parameter's entry in the middle frame was stored normally.
    EXPECT_EQ(outro->ValueHex(), QStringLiteral("00 00 20 41"));

    // The same text again replaces it rather than growing it.
    for (const char *peca : {"56 49 4E FF", "20 31 32 FF", "33 34 00 00"})
        m.TrataDadosPids(frame({entrada(5, 0x6F, peca)}));
    // A completed text is replaced by the next one rather than appended to.
    EXPECT_EQ(p->GetValorFormatado(), QStringLiteral("VIN 1234"));
}

TEST_F(ParamHandlerTest, SameIdTwiceFeedsTheFirstParameter)
{
    TClassParamContinuo *primeiro = add(7);
    TClassParamContinuo *segundo = add(7);
    // GetParamByID and the handler both take the first parameter with a matching ID; the second
    // never receives values.
    m.TrataDadosPids(frame({entrada(7, 0x82, "41 20 00 00")}));
    EXPECT_EQ(m.GetParamByID(7), primeiro);
    EXPECT_EQ(primeiro->ValueHex(), QStringLiteral("00 00 20 41"));
    EXPECT_EQ(segundo->ValueHex(), QString());
}

TEST_F(ParamHandlerTest, AiReadingsStopAtTheirCount)
{
    add(1);
    add(2);
    // Only parameter 1 is registered for AI readings.
    m.FParamIAManager.Add(1);
    DebugCapture log;
    // 10.0, then 12.0 every time: the readings go to the AI parameter whatever the filter does.
    m.TrataDadosPids(frame({entrada(1, 0x82, "41 20 00 00"), entrada(2, 0x82, "41 20 00 00")}));
    for (int i = 0; i < 50; ++i)
        m.TrataDadosPids(frame({entrada(1, 0x82, "41 40 00 00")}));
    const TClassParamSagen *ia = m.FParamIAManager.GetParamByID(1);
    ASSERT_NE(ia, nullptr);
    // 51 readings arrived and the count stops at 50.
    ASSERT_EQ(ia->FVALUES.size(), 50u);
    // The stored readings are 10.0 plus forty-nine of the 12.0 ones: 598 / 50 = 11.96; the last
    // 12.0 is the one ignored.
    EXPECT_DOUBLE_EQ(ia->FLAST_IA_VALUE, (10.0 + 49 * 12.0) / 50);
    // Only the one reading past the limit is ignored, and it is logged once.
    EXPECT_EQ(log.count(QStringLiteral("valor do param ignorado por já ter ultrapassado total de leituras: 1")), 1);
    // Parameter 2 had a reading but was never added to the AI manager.
    EXPECT_EQ(m.FParamIAManager.GetParamByID(2), nullptr);
}

TEST(ParamSagenTest, MinimumAndMaximumToOneDecimal)
{
    TClassParamSagen p(1);
    p.FVALUES = {12.34, 12.36};
    // Rounded to one decimal: 12.34 gives 12.3 and 12.36 gives 12.4.
    EXPECT_DOUBLE_EQ(p.GetMIN_VALUE(), 12.3);
    EXPECT_DOUBLE_EQ(p.GetMAX_VALUE(), 12.4);
    p.FVALUES = {0.25, -0.25};
    EXPECT_DOUBLE_EQ(p.GetMIN_VALUE(), -0.2); // ties to even
    EXPECT_DOUBLE_EQ(p.GetMAX_VALUE(), 0.2);
    p.FVALUES.clear();
    // With no readings the minimum and maximum come back as a large positive and a large negative
    // value.
    EXPECT_DOUBLE_EQ(p.GetMIN_VALUE(), 999999999.0);
    EXPECT_DOUBLE_EQ(p.GetMAX_VALUE(), -999999999.0);
}

TEST(ParamSagenTest, ProgressOverAllParameters)
{
    TClassParamSagenManager ia;
    EXPECT_EQ(ia.GetProgresso(), 0); // no AI parameter: nothing to divide by
    ia.Add(1).FVALUES.assign(50, 1.0);
    ia.Add(2).FVALUES.assign(25, 1.0);
    // This matches a target of 50 readings per parameter: 75 of 100 readings gives 75.
    EXPECT_EQ(ia.GetProgresso(), 75);
    ia.Add(3);
    // A third parameter with no readings raises the target to 150, so 75 of 150 gives 50.
    EXPECT_EQ(ia.GetProgresso(), 50);

    DebugCapture log;
    // An ID that was never added is logged, not created.
    ia.AddValue(9, 1.0);
    EXPECT_TRUE(log.contains(QStringLiteral("Param IA não encontrado: 9")));
    ia.ClearValues();
    EXPECT_TRUE(log.contains(QStringLiteral("Param IA - ClearValues")));
    // ClearValues empties every parameter's readings, so progress is back to 0.
    EXPECT_EQ(ia.GetProgresso(), 0);
}

TEST_F(ParamHandlerTest, PinnedAndOtherParametersByPosition)
{
    TClassParamContinuo *a = add(1);
    TClassParamContinuo *b = add(2);
    TClassParamContinuo *c = add(3);
    b->FFixado = true;
    // Pinned and unpinned parameters are counted and indexed separately, each in list order.
    EXPECT_EQ(m.GetFixedCount(), 1);
    EXPECT_EQ(m.GetParamFixedByIndex(0), b);
    // An index past the end gives nullptr rather than failing.
    EXPECT_EQ(m.GetParamFixedByIndex(1), nullptr);
    EXPECT_EQ(m.GetParamNotFixedByIndex(0), a);
    EXPECT_EQ(m.GetParamNotFixedByIndex(1), c);
    EXPECT_EQ(m.GetParamNotFixedByIndex(2), nullptr);
    // GetParamByIndex covers the whole list of three, so 3 is already past the end, and -1 is
    // rejected too.
    EXPECT_EQ(m.GetParamByIndex(3), nullptr);
    EXPECT_EQ(m.GetParamByIndex(-1), nullptr);
    EXPECT_EQ(m.GetParamByID(4), nullptr);
}

class ParamReadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Commands 31 and 32 get a plain acknowledgement.
        scanner.acks({"31", "32"});
        // Command 36 is answered with an F8 frame.
        scanner.on("36", [](const HexaString &) { return QStringList{BuildFrame("F8", "00 01")}; });
        // Command 30 is answered by echoing the first four bytes of its data.
        scanner.on("30", [](const HexaString &d) { return QStringList{BuildFrame("30", HexaRange(d, 0, 3))}; });
        for (quint16 id : {10, 11, 12, 13}) {
            TClassParamContinuo *p = m.AddParam(TClassParamContinuo(id, QString(), QString()));
            // Each parameter starts with a value so the tests can see that starting clears it.
            p->SetValueHex(QStringLiteral("00 00 20 41"));
        }
        m.GetParamByID(11)->FVisible = true;
        m.GetParamByID(13)->FFixado = true;
        // Parameter 10 is made visible after 11, yet it is still configured first: the order
        // follows the list, not the order the flags were set.
        m.GetParamByID(10)->FVisible = true;
    }

    ScriptedScanner scanner;
    TClassParamManager m{scanner.diag->Brisel()};
    DebugCapture log;
};

TEST_F(ParamReadingTest, StartConfiguresVisibleAndPinnedInListOrder)
{
    EXPECT_TRUE(m.IniciaContinuo());
    // Parameter 12 is neither visible nor pinned, so only three "30" commands are sent.
    EXPECT_EQ(scanner.commands(), (QStringList{"32", "36", "30", "30", "30", "31"}));
    // Each carries the ID in two bytes, 0A, 0B and 0D for 10, 11 and 13.
    EXPECT_EQ(scanner.sent("30"), (QStringList{"00 01 00 0A 01", "00 01 00 0B 01", "00 01 00 0D 01"}));
    // Starting clears every value, including that of the unconfigured parameter 12.
    for (int i = 0; i < m.GetParamCount(); ++i)
        EXPECT_EQ(m.GetParamByIndex(i)->ValueHex(), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("***** Iniciando Continuo")));
    EXPECT_TRUE(log.contains(QStringLiteral("***** Reiniciando Valores")));
}

TEST_F(ParamReadingTest, StartFailsWhenTheRunningReadingDoesNotStop)
{
    // With no answer to 32 the start stops after that first command and reports failure.
    scanner.handlers.erase("32");
    EXPECT_FALSE(m.IniciaContinuo());
    EXPECT_EQ(scanner.commands(), (QStringList{"32"}));
    EXPECT_FALSE(scanner.session->GetEmContinuo());
}

TEST_F(ParamReadingTest, FramesReachTheParametersOnceSubscribed)
{
    // Subscribes the manager to the session's frame event; the injected frame reaches the
    // parameters through it.
    m.AssignEvents();
    ASSERT_TRUE(m.IniciaContinuo());
    EXPECT_TRUE(log.contains(QStringLiteral("***** Continuo Iniciado")));
    scanner.link->InjectHex(BuildFrame("35", frame({entrada(11, 0x82, "41 20 00 00")})));
    QString erro;
    scanner.clock.advance(1);
    scanner.session->FazerLeitura(erro);
    EXPECT_TRUE(scanner.session->GetEmContinuo());
    EXPECT_EQ(m.GetParamByID(11)->ValueHex(), QStringLiteral("00 00 20 41"));
    EXPECT_TRUE(m.FValorAlterado);

    m.PararContinuo();
    EXPECT_FALSE(scanner.session->GetEmContinuo());
    // Stopping also hides the parameter that had been visible.
    EXPECT_FALSE(m.GetParamByID(11)->FVisible);
    EXPECT_TRUE(log.contains(QStringLiteral("Aguardar Continuo Parar")));
    EXPECT_TRUE(log.contains(QStringLiteral("Continuo Parado")));

    m.FreeEvents();
    // FreeEvents clears the session's frame event handler.
    EXPECT_FALSE(scanner.session->Event_DadosPidsRecebidos);
}

TEST_F(ParamReadingTest, StopWaitIsBoundedWhenTheSessionStaysInContinuousReading)
{
    // A session that keeps reporting continuous reading after the stop and clear.
    scanner.on("36", [this](const HexaString &) {
        // Puts the session back into continuous reading on the stop command, so the wait never
        // sees it stop.
        EXPECT_TRUE(scanner.startContinuous());
        return QStringList{BuildFrame("F8", "00 01")};
    });
    const qint64 inicio = scanner.clock.nowMs();
    m.PararContinuo();
    const qint64 decorrido = scanner.clock.nowMs() - inicio;
    // The wait ends at kEsperaParadaMs, within one second, is logged as a timeout, and the stop
    // still completes.
    EXPECT_GE(decorrido, TClassParamManager::kEsperaParadaMs);
    EXPECT_LT(decorrido, TClassParamManager::kEsperaParadaMs + 1000);
    EXPECT_TRUE(log.contains(QStringLiteral("Continuo - tempo esgotado aguardando parar")));
    EXPECT_TRUE(log.contains(QStringLiteral("Continuo Parado")));
}

TEST_F(ParamReadingTest, StopWaitEndsWhenTheLinkGoes)
{
    scanner.on("36", [this](const HexaString &) {
        EXPECT_TRUE(scanner.startContinuous());
        // Dropping the link during the stop ends the wait before the time limit.
        scanner.session->Desconectar();
        return QStringList{};
    });
    const qint64 inicio = scanner.clock.nowMs();
    m.PararContinuo();
    EXPECT_LT(scanner.clock.nowMs() - inicio, TClassParamManager::kEsperaParadaMs);
    EXPECT_TRUE(log.contains(QStringLiteral("Continuo - conexão perdida aguardando parar")));
}

} // namespace
