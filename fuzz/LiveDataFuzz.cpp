// Arbitrary live-data frames through the live-data manager's frame handler: parameters of
// every kind of format (text pieces of format 0x6F assembled over frames among them), AI
// readings, and the repeat filter. No crash, no read outside the frame, values that stay
// well-formed byte text of bounded size, AI readings that stop at their count.
//
// Input: byte 0 controls: bit 0 sends the frames as raw Latin-1 text instead of byte text, bit
// 1 gives every parameter the text format first. Then frames: a length byte and that many data
// bytes (fewer at the end of the input). Parameter IDs 1 to 16 exist (1 to 4 with AI
// readings); two of them share the ID 7.

#include "FuzzFailure.h"
#include "TClassParamManager.h"

#include <QLocale>

#include <cstdint>
#include <cstdlib>

namespace {

FuzzFailure failure{"live_data"};

// After every frame: what the handler keeps stays bounded.
void checkBounds(const TClassParamManager &m)
{
    for (int i = 0; i < m.GetParamCount(); ++i) {
        const TClassParamContinuo *p = m.GetParamByIndex(i);
        if (HexaCount(p->ValueHex()) > TClassParamBase::kMaxBytesTexto
            || HexaCount(p->ValueAux()) > TClassParamBase::kMaxBytesTexto)
            failure.Fail("a text value grew past its bound");
        if (p->FCountEqual > 3)
            failure.Fail("the repeat filter let an unchanged value wait more than three frames");
    }
}

// At the end: values are byte text a screen can show.
void check(const TClassParamManager &m)
{
    checkBounds(m);
    for (int i = 0; i < m.GetParamCount(); ++i) {
        const TClassParamContinuo *p = m.GetParamByIndex(i);
        if (!HexaValida(p->ValueHex()) || !HexaValida(p->ValueAux()))
            failure.Fail("a value is not byte text", p->ValueHex().toLatin1());
        (void)p->GetValorFormatado(QLocale::c());
    }
    for (const TClassParamSagen &s : m.FParamIAManager.FPARAMS)
        if (qint64(s.FVALUES.size()) > m.FParamIAManager.FMinLeiturasPorParam)
            failure.Fail("an AI parameter kept more readings than its count");
    const int progresso = m.FParamIAManager.GetProgresso();
    if (progresso < 0 || progresso > 100)
        failure.Fail("AI progress out of 0..100");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    failure.Running(data, size);
    if (size < 1)
        return 0;
    TClassParamManager m(TClassParamManager::TBuscaBrisel{});
    for (quint16 id = 1; id <= 16; ++id) {
        TClassParamContinuo *p = m.AddParam(TClassParamContinuo(id, QStringLiteral("p"), QStringLiteral("u")));
        if (data[0] & 2)
            p->FFormato = TClassParamBase::kFormatoTexto;
        if (id <= 4)
            m.FParamIAManager.Add(id);
    }
    m.AddParam(TClassParamContinuo(7, QStringLiteral("second"), {}));

    size_t i = 1;
    while (i < size) {
        const size_t n = std::min<size_t>(data[i], size - i - 1);
        const char *bytes = reinterpret_cast<const char *>(data + i + 1);
        const QString frame =
            (data[0] & 1) ? QString::fromLatin1(bytes, qsizetype(n)) : HexaFromBytes(bytes, qsizetype(n));
        m.TrataDadosPids(frame);
        checkBounds(m);
        i += 1 + n;
    }
    check(m);
    return 0;
}
