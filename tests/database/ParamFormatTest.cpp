/*
 * Table-driven checks of how a parameter turns its stored hex value into screen text. Each case
 * sets a format code and a stored value on a TClassParamBase, then compares GetValorFormatado
 * under an English, Brazilian Portuguese or German locale. Further tables cover the mask and
 * numeric flag of each format code, and the wire-to-stored byte order from ValorDaEntrada. They
 * also cover state text for format 0x8F through a caller-supplied lookup, and the unit appended by
 * GetValorExibido. Every test sets FFormato before SetValueHex, because the format decides how the
 * stored bytes are read back.
 */
#include "ParamTestHelpers.h"
#include "TClassParamBase.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Tag for the locale of a case, so the case tables can stay plain aggregates and build the QLocale
// only when a test runs.
enum class Loc { En, PtBr, De };

// En has no return of its own inside the switch; it and any unmatched value reach the English
// return after it.
QLocale Locale(Loc _l)
{
    switch (_l) {
    case Loc::PtBr:
        return LocalePtBr();
    case Loc::De:
        return LocaleDe();
    case Loc::En:
        break;
    }
    return LocaleEn();
}

// One row of the formatting table; nome doubles as the gtest test name, so it must be unique and
// use only letters, digits and underscores.
struct CasoFormato
{
    const char *nome;
    HexaString valor; // stored form
    // Format code; the table shows 0x81 to 0x89 giving (code - 128) decimals, e.g. 0x83 gives
    // "-1,250" for -1.25.
    quint8 formato;
    Loc locale;
    // Expected text, including "Desc.: " followed by the format code in two hex digits when the
    // stored value cannot be shown.
    QString esperado;
};

// Prints only the case name, so failure messages name the row instead of dumping the struct.
void PrintTo(const CasoFormato &c, std::ostream *os)
{
    *os << c.nome;
}

class ParamFormatoTest : public ::testing::TestWithParam<CasoFormato>
{};

TEST_P(ParamFormatoTest, GetValorFormatado)
{
    const CasoFormato &c = GetParam();
    // The ID, title and unit play no part in GetValorFormatado; only the format, the stored value
    // and the locale do.
    TClassParamBase p(1, QStringLiteral("Rotação"), QStringLiteral("rpm"));
    // Set before the value so SetValueHex sees the case's format, which matters for the
    // multi-piece text format 0x6F.
    p.FFormato = c.formato;
    p.SetValueHex(c.valor);
    EXPECT_EQ(p.GetValorFormatado(Locale(c.locale)), c.esperado);
}

const CasoFormato kCasosFormato[] = {
    // not known yet, or nothing stored
    {"formato0", ValorLE(10.0f), 0x00, Loc::En, ""},
    {"vazio", "", 0x82, Loc::En, ""},
    // integer numbers
    {"inteiro_11", ValorLE(10.0f), 0x11, Loc::En, "10"},
    {"inteiro_55", ValorLE(10.0f), 0x55, Loc::PtBr, "10"},
    {"inteiro_arredonda_cima", ValorLE(2.6f), 0x20, Loc::En, "3"},
    {"inteiro_negativo", ValorLE(-2.4f), 0x30, Loc::En, "-2"},
    {"inteiro_grande_sem_grupos", ValorLE(1234567.0f), 0x11, Loc::PtBr, "1234567"},
    {"inteiro_alem_32bits", ValorLE(3.0e9f), 0x11, Loc::En, "3000000000"},
    // decimal numbers: (code - 128) decimals, locale's separator, no group separator
    {"dec_82_en", ValorLE(10.0f), 0x82, Loc::En, "10.00"},
    {"dec_82_ptbr", ValorLE(10.0f), 0x82, Loc::PtBr, "10,00"},
    {"dec_82_de", ValorLE(10.0f), 0x82, Loc::De, "10,00"},
    {"dec_81_ptbr", ValorLE(12345.5f), 0x81, Loc::PtBr, "12345,5"},
    {"dec_81_arredonda", ValorLE(12.36f), 0x81, Loc::En, "12.4"},
    {"dec_83_negativo", ValorLE(-1.25f), 0x83, Loc::PtBr, "-1,250"},
    {"dec_89", ValorLE(1.5f), 0x89, Loc::En, "1.500000000"},
    {"dec_zero_sem_sinal", ValorLE(-0.001f), 0x82, Loc::En, "0.00"},
    {"curto_bytes_faltando_zero", "00 00 80", 0x82, Loc::En, "0.00"},
    // three characters from stored bytes 0 to 2; 00 gives nothing
    {"car_exemplo", "41 00 42", 0x60, Loc::En, "AB"},
    {"car_quarto_ignorado", "41 42 43 44", 0x60, Loc::En, "ABC"},
    {"car_latin1", "C7 C3 4F 00", 0x60, Loc::En, QStringLiteral("ÇÃO")},
    {"car_nulos", "00 00 00 00", 0x60, Loc::En, ""},
    // raw hexadecimal and bit field, stored order
    {"hexa", "00 00 20 41", 0x8E, Loc::En, "00002041"},
    {"bits_um_byte", "A5", 0x93, Loc::En, "8-10100101-1"},
    {"bits_quatro", "00 00 20 41", 0x93, Loc::En, "8-00000000000000000010000001000001-1"},
    // enumerated state
    {"status", ValorLE(2.0f), 0x8F, Loc::En, "< STATUS >"},
    // duration in whole seconds
    {"dur_exemplo", ValorLE(3725.9f), 0x91, Loc::En, "1:02:05"},
    {"dur_cem_horas", ValorLE(360000.0f), 0x91, Loc::En, "100:00:00"},
    {"dur_zero", ValorLE(0.0f), 0x91, Loc::En, "0:00:00"},
    {"dur_quase_min", ValorLE(59.99f), 0x91, Loc::En, "0:00:59"},
    {"dur_negativa", ValorLE(-3725.0f), 0x91, Loc::En, "-1:02:05"},
    {"dur_negativa_sem_hora", ValorLE(-65.0f), 0x91, Loc::En, "-0:01:05"},
    {"dur_negativa_trunca_zero", ValorLE(-0.5f), 0x91, Loc::En, "0:00:00"},
    {"dur_max_32bits", ValorLE(2147483520.0f), 0x91, Loc::En, "596523:12:00"},
    {"dur_min_32bits", ValorLE(-2147483648.0f), 0x91, Loc::En, "-596523:14:08"},
    // any other format: two decimals
    {"outro_05", ValorLE(10.0f), 0x05, Loc::En, "10.00"},
    {"outro_05_ptbr", ValorLE(10.0f), 0x05, Loc::PtBr, "10,00"},
    {"outro_10", ValorLE(1.005f), 0x10, Loc::En, "1.00"},
    {"outro_56", ValorLE(7.0f), 0x56, Loc::En, "7.00"},
    {"outro_80", ValorLE(7.0f), 0x80, Loc::En, "7.00"},
    {"outro_8A", ValorLE(7.0f), 0x8A, Loc::PtBr, "7,00"},
    {"outro_FF", ValorLE(-7.5f), 0xFF, Loc::En, "-7.50"},
    // digits that are not hexadecimal: the number conversion fails
    {"invalido_outro", "ZZ 00 00 00", 0x05, Loc::En, "Desc.: 05"},
    {"invalido_dec", "00 00 2G 41", 0x82, Loc::En, "Desc.: 82"},
    {"curto_dur", "00 00 20", 0x91, Loc::En, "0:00:00"},
    {"invalido_malformado", "0 00 20 41", 0x91, Loc::En, "Desc.: 91"},
    // not a number, infinities and durations beyond 32 bits: the "not available" text
    {"nan_inteiro", kNaN, 0x11, Loc::En, "Desc.: 11"},
    {"nan_dec", kNaN, 0x82, Loc::PtBr, "Desc.: 82"},
    {"nan_outro", kNaN, 0x05, Loc::En, "Desc.: 05"},
    {"nan_dur", kNaN, 0x91, Loc::En, "Desc.: 91"},
    {"inf_dur", kMaisInf, 0x91, Loc::En, "Desc.: 91"},
    {"menos_inf_dur", kMenosInf, 0x91, Loc::En, "Desc.: 91"},
    {"inf_inteiro", kMaisInf, 0x30, Loc::En, "Desc.: 30"},
    {"menos_inf_dec", kMenosInf, 0x89, Loc::En, "Desc.: 89"},
    {"dur_alem_32bits", ValorLE(2147483648.0f), 0x91, Loc::En, "Desc.: 91"},
    {"dur_negativa_alem_32bits", ValorLE(-3.0e9f), 0x91, Loc::En, "Desc.: 91"},
    {"dur_enorme", ValorLE(3.0e38f), 0x91, Loc::En, "Desc.: 91"},
};

// The name generator returns each row's nome, so filtered runs and reports show names such as
// Tabela/ParamFormatoTest.GetValorFormatado/dur_exemplo.
INSTANTIATE_TEST_SUITE_P(Tabela, ParamFormatoTest, ::testing::ValuesIn(kCasosFormato),
                         [](const auto &info) { return std::string(info.param.nome); });

// Format 0x6F assembles text from pieces: a piece ending in FF continues, and a piece ending in 00
// closes the text. Until a text closes, the last closed one is shown, and there is none at first.
// Trace: "41 42 43 FF" gives "", "44 45 00 00" gives "ABCDE", "46 47 48 FF" keeps "ABCDE", and "49
// 00 00 00" gives "FGHI".
TEST(ParamFormatoTexto, PedacosMontamOTextoExemplo)
{
    TClassParamBase p(1, {}, {});
    p.FFormato = 0x6F;
    p.SetValueHex("41 42 43 FF");
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "");
    p.SetValueHex("44 45 00 00");
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "ABCDE");
    p.SetValueHex("46 47 48 FF"); // a new text starts; the complete one stays on screen
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "ABCDE");
    p.SetValueHex("49 00 00 00");
    EXPECT_EQ(p.GetValorFormatado(LocaleEn()), "FGHI");
}

struct CasoMascara
{
    quint8 formato;
    const char *mascara;
    bool numerico;
};

class ParamMascaraTest : public ::testing::TestWithParam<CasoMascara>
{};

TEST_P(ParamMascaraTest, MascaraENumerico)
{
    // GetFormatMask and IsNumeric are static, so they depend on the format code alone and need no
    // parameter instance.
    EXPECT_EQ(TClassParamBase::GetFormatMask(GetParam().formato), GetParam().mascara);
    EXPECT_EQ(TClassParamBase::IsNumeric(GetParam().formato), GetParam().numerico);
}

// In these rows, 0x81 to 0x89 give "0." followed by (code - 128) zeros, e.g. 0x85 gives five. 0x80
// gives "0." with no decimal digits and is not numeric. Every other code here gives "0". Numeric
// is true here only for 0x11, 0x55, 0x81, 0x85 and 0x89.
INSTANTIATE_TEST_SUITE_P(Tabela, ParamMascaraTest,
                         ::testing::Values(CasoMascara{0x00, "0", false}, CasoMascara{0x10, "0", false},
                                           CasoMascara{0x11, "0", true}, CasoMascara{0x55, "0", true},
                                           CasoMascara{0x56, "0", false}, CasoMascara{0x60, "0", false},
                                           CasoMascara{0x6F, "0", false}, CasoMascara{0x80, "0.", false},
                                           CasoMascara{0x81, "0.0", true}, CasoMascara{0x85, "0.00000", true},
                                           CasoMascara{0x89, "0.000000000", true}, CasoMascara{0x8A, "0", false},
                                           CasoMascara{0x8F, "0", false}, CasoMascara{0x91, "0", false},
                                           CasoMascara{0x93, "0", false}, CasoMascara{0xFF, "0", false}));

// Byte order: the wire bytes of an entry, the value stored from them and what is shown.
struct CasoEntrada
{
    const char *nome;
    // Bytes as received on the link, before ValorDaEntrada puts them in stored order.
    HexaString bytesFio;
    quint8 formato;
    // Expected stored form, which is also what the later SetValueHex receives.
    HexaString armazenado;
    QString exibido;
};

void PrintTo(const CasoEntrada &c, std::ostream *os)
{
    *os << c.nome;
}

class ParamEntradaTest : public ::testing::TestWithParam<CasoEntrada>
{};

TEST_P(ParamEntradaTest, ValorArmazenadoEExibido)
{
    const CasoEntrada &c = GetParam();
    // Reverses the four wire bytes for every format in this table except 0x6F, whose pieces keep
    // the received order.
    const HexaString valor = TClassParamBase::ValorDaEntrada(c.formato, c.bytesFio);
    EXPECT_EQ(valor, c.armazenado);
    TClassParamBase p(1, {}, {});
    p.FFormato = c.formato;
    p.SetValueHex(valor);
    // Shows the value under the Brazilian locale, hence "10,00" with a comma for the decimal rows.
    EXPECT_EQ(p.GetValorFormatado(LocalePtBr()), c.exibido);
}

// caracteres_fio_ABC traced: wire "41 42 43 00" is stored as "00 43 42 41"; characters come from
// stored bytes 0 to 2, where 00 adds nothing, giving "CB", and the fourth byte is never read.
INSTANTIATE_TEST_SUITE_P(
    Tabela, ParamEntradaTest,
    ::testing::Values(CasoEntrada{"dec_exemplo", "41 20 00 00", 0x82, "00 00 20 41", "10,00"},
                      CasoEntrada{"inteiro", "41 20 00 00", 0x11, "00 00 20 41", "10"},
                      CasoEntrada{"duracao", ValorBE(3725.9f), 0x91, ValorLE(3725.9f), "1:02:05"},
                      // 0x8E, 0x93 and 0x60 show the stored (reversed) order, not the wire order
                      CasoEntrada{"hexa_invertido", "41 20 00 00", 0x8E, "00 00 20 41", "00002041"},
                      CasoEntrada{"bits_invertido", "01 02 04 80", 0x93, "80 04 02 01",
                                  "8-10000000000001000000001000000001-1"},
                      CasoEntrada{"caracteres_invertido", "00 42 00 41", 0x60, "41 00 42 00", "AB"},
                      CasoEntrada{"caracteres_fio_ABC", "41 42 43 00", 0x60, "00 43 42 41", "CB"},
                      // text keeps the order received
                      CasoEntrada{"texto_em_ordem", "41 42 43 00", 0x6F, "41 42 43 00", "ABC"}),
    [](const auto &info) { return std::string(info.param.nome); });

// Format 0x8F: state ID rounded to nearest, ties to even, looked up only when it can be a
// 16-bit state ID.
struct CasoStatus
{
    const char *nome;
    HexaString valor;
    QString esperado;
    // The IDs handed to the lookup, in call order; an empty list means the lookup must not be
    // called at all.
    std::vector<quint16> idsBuscados;
};

void PrintTo(const CasoStatus &c, std::ostream *os)
{
    *os << c.nome;
}

class ParamStatusTest : public ::testing::TestWithParam<CasoStatus>
{};

TEST_P(ParamStatusTest, TextoDoEstado)
{
    const CasoStatus &c = GetParam();
    // Lookup table with the lowest and highest 16-bit IDs, plus even IDs 2 and 4 that make the
    // ties-to-even rows visible.
    const std::map<quint16, TClassStatus_Parametros> estados = {
        {0, {0, QStringLiteral("Desligado")}},
        {2, {2, QStringLiteral("Dois")}},
        {4, {4, QStringLiteral("Quatro")}},
        {65535, {65535, QStringLiteral("Último")}},
    };
    std::vector<quint16> buscados;
    // Records every requested ID and returns a pointer into estados, or nullptr when the ID is
    // absent; the pointers are valid only while estados lives in this test.
    const TClassParamBase::TBuscaStatus busca = [&](quint16 id) -> const TClassStatus_Parametros * {
        buscados.push_back(id);
        const auto it = estados.find(id);
        return it == estados.end() ? nullptr : &it->second;
    };
    // A non-empty unit is set so that GetValorExibido can be seen to leave it out for this format.
    TClassParamBase p(7, {}, QStringLiteral("un"));
    p.FFormato = 0x8F;
    p.SetValueHex(c.valor);
    EXPECT_EQ(p.GetTextoStatus(busca), c.esperado);
    EXPECT_EQ(buscados, c.idsBuscados);
    // Screens show the state text, never the unit.
    buscados.clear();
    // Only the text is compared here; the IDs looked up by this second call are not checked.
    EXPECT_EQ(p.GetValorExibido(busca, LocaleEn()), c.esperado);
}

// Worked rounding: 2.5 ties to the even 2 and 3.5 to 4. -0.4 rounds to zero and finds "Desligado".
// A value outside 0..65535 that still fits 32 bits is shown in the not-found text as its rounded
// integer. NaN, infinities, 3.0e9 and unreadable digits give "Desc.: 8F" without any lookup.
INSTANTIATE_TEST_SUITE_P(
    Tabela, ParamStatusTest,
    ::testing::Values(CasoStatus{"exato", ValorLE(2.0f), "Dois", {2}},
                      CasoStatus{"meio_para_par_baixo", ValorLE(2.5f), "Dois", {2}},
                      CasoStatus{"meio_para_par_cima", ValorLE(3.5f), "Quatro", {4}},
                      CasoStatus{"mais_proximo", ValorLE(3.6f), "Quatro", {4}},
                      CasoStatus{"negativo_para_zero", ValorLE(-0.4f), "Desligado", {0}},
                      CasoStatus{"sem_texto", ValorLE(1.0f), QStringLiteral("Status não localizado: 1"), {1}},
                      CasoStatus{"maior_id", ValorLE(65535.0f), QStringLiteral("Último"), {65535}},
                      // outside 0..65535: a narrowing cast would find state 0 or 2; no lookup at all
                      CasoStatus{"acima_16bits", ValorLE(65536.0f), QStringLiteral("Status não localizado: 65536"), {}},
                      CasoStatus{
                          "acima_16bits_mod2", ValorLE(131074.0f), QStringLiteral("Status não localizado: 131074"), {}},
                      CasoStatus{"negativo", ValorLE(-1.0f), QStringLiteral("Status não localizado: -1"), {}},
                      // no integer to convert to
                      CasoStatus{"nan", kNaN, "Desc.: 8F", {}}, CasoStatus{"inf", kMaisInf, "Desc.: 8F", {}},
                      CasoStatus{"menos_inf", kMenosInf, "Desc.: 8F", {}},
                      CasoStatus{"alem_32bits", ValorLE(3.0e9f), "Desc.: 8F", {}},
                      CasoStatus{"invalido", "ZZ 00 00 00", "Desc.: 8F", {}}),
    [](const auto &info) { return std::string(info.param.nome); });

struct CasoExibido
{
    const char *nome;
    quint8 formato;
    HexaString valor;
    const char *unidade;
    QString esperado;
};

void PrintTo(const CasoExibido &c, std::ostream *os)
{
    *os << c.nome;
}

class ParamExibidoTest : public ::testing::TestWithParam<CasoExibido>
{};

TEST_P(ParamExibidoTest, ValorComUnidade)
{
    const CasoExibido &c = GetParam();
    // The unit comes from UTF-8 text so rows can hold non-ASCII units.
    TClassParamBase p(3, {}, QString::fromUtf8(c.unidade));
    p.FFormato = c.formato;
    p.SetValueHex(c.valor);
    // An empty lookup function is passed; for 0x8F this still yields the not-found text rather
    // than a state name.
    EXPECT_EQ(p.GetValorExibido({}, LocalePtBr()), c.esperado);
}

// Value and unit are joined by one space, and an empty unit adds no trailing space. Text format
// 0x6F also gets the unit, but the state format does not.
INSTANTIATE_TEST_SUITE_P(Tabela, ParamExibidoTest,
                         ::testing::Values(CasoExibido{"com_unidade", 0x82, ValorLE(10.0f), "km/h", "10,00 km/h"},
                                           CasoExibido{"sem_unidade", 0x82, ValorLE(10.0f), "", "10,00"},
                                           CasoExibido{"texto_com_unidade", 0x6F, "4F 4B 00 00", "V", "OK V"},
                                           CasoExibido{"status_sem_busca", 0x8F, ValorLE(2.0f), "V",
                                                       QStringLiteral("Status não localizado: 2")}),
                         [](const auto &info) { return std::string(info.param.nome); });

} // namespace
