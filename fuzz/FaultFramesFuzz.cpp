// Arbitrary fault frames through the diagnosis facade's decoder, then every raw fault
// described against the sample database (a passenger system with old, generic and new-form
// codes, or a heavy system with three-byte codes) and the described and statistics lists built
// from them: no crash, no read outside a frame, and lists that stay consistent.
//
// Input: byte 0 picks the system (bit 0) and a second build of the lists (bit 1); then frames:
// a command selector (0x16, 0x17, 0x32, 0x34, 0x36 by value mod 5), a length byte, and that
// many data bytes (fewer at the end of the input).

#include "FaultDescriber.h"
#include "FuzzFailure.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "MnuWriter.h"
#include "SourceReader.h"
#include "TClassDiagBrisel.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"
#include "TClass_BriselConexao.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

FuzzFailure failure{"fault_frames"};

struct Systems
{
    std::vector<TClassFalhas> faults[2];
};

// The fault tables of two systems of the sample database; the menu model stays installed.
Systems &systems()
{
    static Systems *s = [] {
        auto *r = new Systems;
        QTemporaryDir dir;
        std::vector<std::string> errors;
        const auto source = mnutool::SourceReader::readFile(QStringLiteral(SAMPLE_DB_SOURCE), errors);
        if (!source || !dir.isValid()) {
            std::fprintf(stderr, "cannot read the sample source\n");
            std::abort();
        }
        if (!mnutool::MnuWriter(*source).write(dir.path()).errors.empty()) {
            std::fprintf(stderr, "cannot write the sample database\n");
            std::abort();
        }
        TClassMnuManager m(dir.path() + QLatin1Char('/'));
        m.PrepareMnuList();
        m.LoadFileM000();
        if (!m.LoadMnuObjects(TMnuIdioma::mnuEN) || !MenuModel()) {
            std::fprintf(stderr, "the sample database does not load\n");
            std::abort();
        }
        TClassMenu &menu = *MenuModel();
        const quint16 ids[2] = {101, 201};
        for (int k = 0; k < 2; ++k) {
            for (auto &info : menu.FListaInfoSistema)
                if (info.FId_Sistema == ids[k]) {
                    menu.SetInfoSistemaSelecionado(&info);
                    break;
                }
            m.LoadSelectedSystem(TMnuIdioma::mnuEN);
            r->faults[k] = menu.FListaFalhas;
            if (r->faults[k].empty()) {
                std::fprintf(stderr, "system %d has no faults\n", ids[k]);
                std::abort();
            }
        }
        return r;
    }();
    return *s;
}

struct Session
{
    ManualClock clock;
    std::unique_ptr<TClassDiagBrisel> diag;

    Session()
    {
        auto transport = std::make_unique<LoopbackTransport>(clock);
        transport->Conectar("loop");
        diag = std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(transport)), clock));
    }
};

void check(const TListaFalhasDTB &lista, const TListaFalhasDTB &estatistica, size_t raw)
{
    if (size_t(lista.Count()) > raw)
        failure.Fail("more described faults than raw faults");
    if (estatistica.Count() > lista.Count())
        failure.Fail("statistics list longer than the described list of one reading");
    for (const auto &f : lista.Lista())
        if (f->FFalhaPC.isNull() && f->FDescricao.isEmpty())
            failure.Fail("described fault without code or description");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    failure.Running(data, size);
    if (size < 1)
        return 0;
    Systems &s = systems();
    TClassMenu &menu = *MenuModel();
    menu.FListaFalhas = s.faults[data[0] & 1];

    static Session session;
    session.diag->LimpaFalhas();
    static const quint8 comandos[5] = {0x16, 0x17, 0x32, 0x34, 0x36};
    size_t i = 1;
    while (i + 1 < size) {
        const quint8 cmd = comandos[data[i] % 5];
        const size_t n = std::min<size_t>(data[i + 1], size - i - 2);
        session.diag->DecodificaFalhas(cmd, HexaFromBytes(reinterpret_cast<const char *>(data + i + 2), qsizetype(n)));
        i += 2 + n;
    }

    const auto &raw = session.diag->ListaFalhas();
    TListaFalhasDTB lista, estatistica;
    FaultDescriber describer(menu);
    describer.LoadFalhasDTB(raw, lista, estatistica);
    check(lista, estatistica, raw.size());
    // Every raw fault is found again in both lists as the fault it was described as.
    for (const TClassFalha &f : raw) {
        const FaultDescription d = describer.Describe(f);
        if (!FaultDescriber::FindSame(lista, f, d) || !FaultDescriber::FindSame(estatistica, f, d))
            failure.Fail("a raw fault is missing from the lists", HexaToBytes(f.FFalhaHexa));
        (void)f.GetCodPCBU();
        (void)f.GetStatusID();
    }
    if (data[0] & 2) {
        // A second build of the same faults adds nothing: the faults are all there.
        const int antes = lista.Count(), antesEst = estatistica.Count();
        TListaFalhasDTB vazia;
        describer.LoadFalhasDTB(raw, vazia, estatistica);
        if (estatistica.Count() != antesEst || vazia.Count() != antes)
            failure.Fail("a second build of the same faults changed the lists");
    }
    return 0;
}
