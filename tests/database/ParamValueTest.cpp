/*
 * Checks the state a parameter keeps across successive SetValueHex calls: its running minimum and
 * maximum, the equal-count reset, the buffering of multi-piece text with its size cap, and the
 * full reset on an empty value. It also covers gauge limits of TClassParamContinuo formatted with
 * the current format's mask, and creation of such parameters from visual-graph and per-group
 * definitions. Each test builds a fresh parameter, sets FFormato, and then feeds values in order,
 * because the results depend on the whole sequence.
 */
#include "ParamTestHelpers.h"
#include "TClassParamBase.h"
#include "TClassParamContinuo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Minimum and maximum after a sequence of stored values ("" is the reset).
struct CasoMinMax
{
    const char *nome;
    quint8 formato;
    // Values applied in order; an empty entry is the reset and restarts the extremes.
    std::vector<HexaString> valores;
    QString minimo;
    QString maximo;
};

void PrintTo(const CasoMinMax &c, std::ostream *os)
{
    *os << c.nome;
}

class ParamMinMaxTest : public ::testing::TestWithParam<CasoMinMax>
{};

TEST_P(ParamMinMaxTest, MinimoEMaximo)
{
    const CasoMinMax &c = GetParam();
    TClassParamBase p(1, {}, {});
    p.FFormato = c.formato;
    for (const HexaString &v : c.valores)
        p.SetValueHex(v);
    // Both extremes are formatted with the format's mask in the English locale.
    EXPECT_EQ(p.GetValorMinFormatado(LocaleEn()), c.minimo);
    EXPECT_EQ(p.GetValorMaxFormatado(LocaleEn()), c.maximo);
}

// A new parameter shows the reset constants, with the minimum starting high and the maximum low,
// so the first reading sets both. With mask "0", 1.4 shows as "1" and 2.6 as "3". A NaN taken as
// the last reading makes both extremes unshowable, while infinity only raises the maximum. Formats
// that are not numeric show the last stored hex instead: after 5.0 and 3.0 both texts are the
// stored form of 3.0.
INSTANTIATE_TEST_SUITE_P(
    Tabela, ParamMinMaxTest,
    ::testing::Values(
        CasoMinMax{"novo", 0x81, {}, "9999999.0", "-9999999.0"},
        CasoMinMax{"sequencia", 0x81, {ValorLE(5.0f), ValorLE(3.0f), ValorLE(8.0f), ValorLE(4.0f)}, "3.0", "8.0"},
        CasoMinMax{"negativos", 0x82, {ValorLE(-5.5f), ValorLE(-7.25f)}, "-7.25", "-5.50"},
        CasoMinMax{"inteiro_mascara", 0x11, {ValorLE(1.4f), ValorLE(2.6f)}, "1", "3"},
        CasoMinMax{"reinicio", 0x81, {ValorLE(5.0f), ValorLE(8.0f), ""}, "9999999.0", "-9999999.0"},
        CasoMinMax{"apos_reinicio", 0x81, {ValorLE(1.0f), ValorLE(9.0f), "", ValorLE(5.0f)}, "5.0", "5.0"},
        // a not-a-number is taken and then replaced by the next real reading
        CasoMinMax{"nan_depois_numero", 0x81, {kNaN, ValorLE(5.0f)}, "5.0", "5.0"},
        CasoMinMax{"nan_por_ultimo", 0x81, {ValorLE(5.0f), kNaN}, "Desc.: 81", "Desc.: 81"},
        CasoMinMax{"infinito", 0x81, {ValorLE(5.0f), kMaisInf}, "5.0", "Desc.: 81"},
        // an unreadable value does not move them
        CasoMinMax{"invalido", 0x81, {ValorLE(5.0f), "ZZ 00 00 00"}, "5.0", "5.0"},
        // formats that are not numeric show the raw value
        CasoMinMax{"outro_formato", 0x05, {ValorLE(5.0f), ValorLE(3.0f)}, ValorLE(3.0f), ValorLE(3.0f)},
        CasoMinMax{"formato_zero", 0x00, {"00 00 20 41"}, "00 00 20 41", "00 00 20 41"},
        CasoMinMax{"texto", 0x6F, {"4F 4B 00 00"}, "4F 4B 00 00", "4F 4B 00 00"}),
    [](const auto &info) { return std::string(info.param.nome); });

// The reset constants are formatted like any value, here with one decimal and the Brazilian
// decimal comma.
TEST(ParamMinMax, ReinicioMostradoNoLocale)
{
    TClassParamBase p(1, {}, {});
    p.FFormato = 0x81;
    p.SetValueHex(ValorLE(12.5f));
    p.SetValueHex("");
    EXPECT_EQ(p.GetValorMinFormatado(LocalePtBr()), "9999999,0");
    EXPECT_EQ(p.GetValorMaxFormatado(LocalePtBr()), "-9999999,0");
}

// Every SetValueHex zeroes FCountEqual, whether it receives a real value, the empty reset or an
// unfinished text piece, for both a numeric and the text format.
TEST(ParamSetValueHex, ZeraContagemDeIguais)
{
    for (const HexaString &v : {ValorLE(1.0f), HexaString(), HexaString("41 FF FF FF")}) {
        for (quint8 formato : {quint8(0x81), quint8(0x6F)}) {
            TClassParamBase p(1, {}, {});
            p.FFormato = formato;
            // Preset to a non-zero count so that a zero afterwards proves SetValueHex cleared it.
            p.FCountEqual = 3;
            p.SetValueHex(v);
            EXPECT_EQ(p.FCountEqual, 0) << v.toStdString() << " formato " << int(formato);
        }
    }
}

// The wire bytes "41 20 00 00" become stored "00 00 20 41", and GetValorDouble reads those stored
// bytes back as 10.0.
TEST(ParamSetValueHex, GetValorDoubleLeOValorArmazenado)
{
    TClassParamBase p(1, {}, {});
    p.FFormato = 0x82;
    p.SetValueHex(TClassParamBase::ValorDaEntrada(0x82, "41 20 00 00"));
    EXPECT_DOUBLE_EQ(p.GetValorDouble(), 10.0);
}

// Format 0x6F: a one-piece text sent again on every reading replaces itself.
TEST(ParamFormatoTexto, TextoDeUmPedacoRepetidoNaoCresce)
{
    TClassParamBase p(1, {}, {});
    p.FFormato = 0x6F;
    // The same closed one-piece text is sent a thousand times, as a device resending it on every
    // reading would.
    for (int i = 0; i < 1000; ++i)
        p.SetValueHex("4F 4B 00 00");
    // Both the shown text and the auxiliary buffer hold a single copy, so repetition never grows
    // them.
    EXPECT_EQ(p.ValueHex(), "4F 4B 00 00");
    EXPECT_EQ(p.ValueAux(), "4F 4B 00 00");
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "OK");
}

TEST(ParamFormatoTexto, TextoDeVariosPedacosRepetidoNaoCresce)
{
    TClassParamBase p(1, {}, {});
    p.FFormato = 0x6F;
    for (int i = 0; i < 500; ++i) {
        p.SetValueHex("31 32 33 FF");
        p.SetValueHex("34 00 00 00");
    }
    // The joined text drops the FF that marked the first piece as unfinished: three bytes from it
    // plus the four of the closing piece.
    EXPECT_EQ(p.ValueHex(), "31 32 33 34 00 00 00");
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "1234");
}

// The first piece closes the text "A"; then unfinished pieces arrive without end, so the pending
// buffer must stop growing.
TEST(ParamFormatoTexto, TextoNuncaFechadoFicaLimitado)
{
    TClassParamBase p(1, {}, {});
    p.FFormato = 0x6F;
    p.SetValueHex("41 00 00 00");
    for (int i = 0; i < 5000; ++i)
        p.SetValueHex("42 42 42 FF");
    // The pending bytes are capped at kMaxBytesTexto.
    EXPECT_EQ(HexaCount(p.ValueAux()), TClassParamBase::kMaxBytesTexto);
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "A"); // the last complete text stays
    p.SetValueHex("43 00 00 00");
    // The completed text is exactly kMaxBytesTexto bytes, all B, so the closing piece's own
    // character did not fit.
    EXPECT_EQ(HexaCount(p.ValueHex()), TClassParamBase::kMaxBytesTexto);
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), QString(TClassParamBase::kMaxBytesTexto, QLatin1Char('B')));
}

// "AB" is closed, then "CDE" is left pending when the empty value arrives.
TEST(ParamFormatoTexto, ValorVazioDescartaTextoEPedacoPendente)
{
    TClassParamBase p(1, {}, {});
    p.FFormato = 0x6F;
    p.SetValueHex("41 42 00 00");
    p.SetValueHex("43 44 45 FF"); // a new text half received
    p.SetValueHex("");
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "");
    EXPECT_TRUE(p.ValueAux().isEmpty());
    EXPECT_FALSE(p.NewValueStr());
    p.SetValueHex("46 00 00 00");
    // The new piece starts a fresh text: "F", not "CDEF".
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "F");
}

// An empty value resets the whole state whatever the format; the format itself stays.
class ParamReinicioTest : public ::testing::TestWithParam<quint8>
{};

// A pending text piece and then a number are stored before the reset, so the reset has both kinds
// of state to clear.
TEST_P(ParamReinicioTest, ValorVazioReiniciaTudo)
{
    TClassParamBase p(1, {}, {});
    p.FFormato = GetParam();
    p.SetValueHex("41 42 43 FF");
    p.SetValueHex(ValorLE(12.5f));
    p.SetValueHex("");
    EXPECT_EQ(p.FFormato, GetParam());
    EXPECT_TRUE(p.ValueHex().isEmpty());
    EXPECT_TRUE(p.ValueAux().isEmpty());
    EXPECT_FALSE(p.NewValueStr());
    EXPECT_EQ(p.ValorMin(), TClassParamBase::kValorMinReset);
    EXPECT_EQ(p.ValorMax(), TClassParamBase::kValorMaxReset);
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "");
}

// One or more codes from each format family: unknown, integer, characters, text, decimals, hex,
// state, duration, bits and the two-decimal fallback.
INSTANTIATE_TEST_SUITE_P(Formatos, ParamReinicioTest,
                         ::testing::Values(0x00, 0x11, 0x55, 0x60, 0x6F, 0x81, 0x89, 0x8E, 0x8F, 0x91, 0x93, 0x05,
                                           0xFF));

// Gauge limits with the mask of the current format.
struct CasoLimite
{
    const char *nome;
    quint8 formato;
    double inferior;
    double superior;
    bool ptBr;
    QString esperadoInf;
    QString esperadoSup;
};

void PrintTo(const CasoLimite &c, std::ostream *os)
{
    *os << c.nome;
}

class ParamLimiteTest : public ::testing::TestWithParam<CasoLimite>
{};

TEST_P(ParamLimiteTest, LimitesFormatados)
{
    const CasoLimite &c = GetParam();
    // CreateVG sets the ID, title, unit and both gauge limits.
    TClassParamContinuo p =
        TClassParamContinuo::CreateVG(5, QStringLiteral("Temp"), QStringLiteral("°C"), c.inferior, c.superior);
    // The format is changed after creation; the limit texts use the mask of the format in effect
    // at call time.
    p.FFormato = c.formato;
    const QLocale locale = c.ptBr ? LocalePtBr() : LocaleEn();
    EXPECT_EQ(p.GetLimInfFormatado(locale), c.esperadoInf);
    EXPECT_EQ(p.GetLimSupFormatado(locale), c.esperadoSup);
}

// Worked masks: 0x11 shows 8000.4 as "8000", and 0x00 and 0x8C both use "0", so 99.6 shows as
// "100". NaN and infinity show "Desc.: 81". Format 0x00 still formats its limits although its
// value text is empty.
INSTANTIATE_TEST_SUITE_P(Tabela, ParamLimiteTest,
                         ::testing::Values(CasoLimite{"dec_81", 0x81, -40.0, 215.5, false, "-40.0", "215.5"},
                                           CasoLimite{"dec_81_ptbr", 0x81, -40.0, 215.5, true, "-40,0", "215,5"},
                                           CasoLimite{"dec_83", 0x83, 0.0, 5.0, true, "0,000", "5,000"},
                                           CasoLimite{"inteiro", 0x11, 0.0, 8000.4, false, "0", "8000"},
                                           CasoLimite{"formato_zero", 0x00, -40.0, 215.4, false, "-40", "215"},
                                           CasoLimite{"mascara_indefinida", 0x8C, 0.0, 99.6, true, "0", "100"},
                                           CasoLimite{"nan", 0x81, qQNaN(), qInf(), false, "Desc.: 81", "Desc.: 81"}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(ParamContinuoCriacao, CriadoDasDefinicoes)
{
    const TClassVisualGraph vg(9, 12, -40.0, 215.0, QStringLiteral("Temperatura"), QStringLiteral("°C"));
    // FID comes from the definition's second constructor argument, 12, and the parameter starts
    // neither visible nor fixed.
    const TClassParamContinuo comLimites = TClassParamContinuo::FromVisualGraph(vg);
    EXPECT_EQ(comLimites.FID, 12);
    EXPECT_EQ(comLimites.FTitulo, QStringLiteral("Temperatura"));
    EXPECT_EQ(comLimites.FTituloUnidade, QStringLiteral("°C"));
    EXPECT_EQ(comLimites.FLimInferior, -40.0);
    EXPECT_EQ(comLimites.FLimSuperior, 215.0);
    EXPECT_FALSE(comLimites.FVisible);
    EXPECT_FALSE(comLimites.FFixado);

    const TClassParametros_Por_Grupo pg(3, 77, 0, QStringLiteral("Rotação"), QStringLiteral("rpm"));
    // The per-group definition supplies ID 77, title and unit, but no limits, which stay 0.0.
    const TClassParamContinuo semLimites = TClassParamContinuo::FromParamPorGrupo(pg);
    EXPECT_EQ(semLimites.FID, 77);
    EXPECT_EQ(semLimites.FTitulo, QStringLiteral("Rotação"));
    EXPECT_EQ(semLimites.FTituloUnidade, QStringLiteral("rpm"));
    EXPECT_EQ(semLimites.FLimInferior, 0.0);
    EXPECT_EQ(semLimites.FLimSuperior, 0.0);
    EXPECT_EQ(semLimites.FFormato, 0);
    // FFormato stays 0, so the formatted value is empty.
    EXPECT_EQ(semLimites.GetValorFormatado(LocaleEn()), "");
}

} // namespace
