/*
 * Turns a raw scanner fault into readable text by looking it up in the selected system's fault
 * tables held by the menu model, and builds the described-fault lists from the results. Describe
 * chooses how to look up the code by the fault's form and fills in a FaultDescription. FindSame
 * matches that description against a list's entries. LoadFalhasDTB runs each raw fault through
 * Describe and then FindSame, appends faults not yet listed, and copies each one into the
 * statistics list unless it is already there. The only state these share is the FMenu reference,
 * which every lookup reads.
 */
#include "FaultDescriber.h"

#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"

namespace {

// The text between description and additional message in the joined form that FindSame compares
// with an entry's GetDescMsgAdic().
const QString kSeparador = QStringLiteral(" - ");

// The translated description given to any code that has no database row; semBanco uses it.
QString reservado()
{
    return Traduz(QStringLiteral("CodigoReservado"));
}

} // namespace

FaultDescription FaultDescriber::Describe(const TClassFalha &_falha) const
{
    FaultDescription d;
    const QString compacto = _falha.GetCodHexaCompacto();

    // Message IDs are looked up only when they fit the 16-bit table key, so a number such as
    // 0x10000 leaves msgAdicional empty rather than matching a truncated ID.
    auto mensagem = [&] {
        const quint32 id = _falha.GetMsgAdicionalNumero();
        if (id <= 0xFFFF)
            if (const TClassMSG_ADIC_FALHAS *m = FMenu.GetMsgAdicFalhaByID(quint16(id)))
                d.msgAdicional = m->FTitulo;
    };
    // A negative status ID or one above 0xFFFF skips the lookup, and the status text stays empty.
    auto status = [&] {
        const int id = _falha.GetStatusID();
        if (id >= 0 && id <= 0xFFFF)
            if (const TClassStatus_Falha *s = FMenu.GetStatusFalhaByID(quint16(id)))
                d.status = s->FTitulo;
    };
    // Code and description come from the database row, and the row is kept so LoadFalhasDTB can
    // copy its group, scanner and title IDs.
    auto doBanco = [&](const TClassFalhas *f) {
        d.falhaBanco = f;
        d.codigo = f->FFALHA_PC;
        d.descricao = f->FTitulo;
    };
    // The caller picks the code text; falhaBanco stays null, so no database IDs are copied later.
    auto semBanco = [&](const QString &codigo) {
        d.codigo = codigo;
        d.descricao = reservado();
    };

    // The fault's form decides the lookup key: old and generic faults by scanner ID, new forms by
    // compact hex bytes. Old reserved faults use their hex bytes with no lookup. For generic
    // faults the reserved flag wins over any database row.
    switch (_falha.FTipoFalha) {
    case TTipoFalha::tfOldConhecido:
        if (const TClassFalhas *f = FMenu.GetFalhaByScannerID(_falha.GetID())) {
            doBanco(f);
            status();
        } else {
            semBanco(compacto);
        }
        break;
    case TTipoFalha::tfGenerico:
        if (_falha.GetCodReservado()) {
            semBanco(_falha.GetCodPCBU());
        } else if (const TClassFalhas *f = FMenu.GetFalhaByScannerID(_falha.GetID())) {
            doBanco(f);
            mensagem();
            status();
        } else {
            semBanco(compacto);
        }
        break;
    case TTipoFalha::tfOldReservado:
        semBanco(HexaNoBlanks(_falha.FFalhaHexa));
        break;
    case TTipoFalha::tfNew:
    case TTipoFalha::tfNewMsgAdicExt:
        AddDebug(QStringLiteral("tfNew, tfNewMsgAdicExt: ") + compacto);
        // All-zero bytes compact to nothing, which must not find a database fault that has
        // no code of the new forms.
        if (const TClassFalhas *f = compacto.isEmpty() ? nullptr : FMenu.GetFalhaByFalhaHexa(compacto)) {
            doBanco(f);
            mensagem();
        } else {
            semBanco(compacto);
        }
        // For the new forms the status is looked up even when no database row was found. Old known
        // faults read their status only when one was found.
        status();
        break;
    }

    // The guard keeps the strings from being built while debug is off.
    if (DebugLigado()) {
        AddDebug(QStringLiteral("LoadFalhasDTB: ") + TTipoFalhaNome(_falha.FTipoFalha));
        AddDebug(QStringLiteral("Código: ") + d.codigo);
        AddDebug(QStringLiteral("Descrição: ") + d.descricao);
        AddDebug(QStringLiteral("Msg Adic: ") + d.msgAdicional);
        AddDebug(QStringLiteral("Status: ") + d.status);
    }
    return d;
}

TClassFalhaDTB *FaultDescriber::FindSame(const TListaFalhasDTB &_lista, const TClassFalha &_falha,
                                         const FaultDescription &_desc)
{
    // Once one matching rule applies, its miss returns null straight away, and the weaker rules
    // below are not tried.
    if (!_desc.msgAdicional.isEmpty()) {
        const QString descMsg = _desc.descricao + kSeparador + _desc.msgAdicional;
        for (const auto &e : _lista.Lista())
            if (e->FFalhaPC == _desc.codigo && e->GetDescMsgAdic() == descMsg)
                return e.get();
        return nullptr;
    }
    const QString compacto = _falha.GetCodHexaCompacto();
    if (!compacto.isEmpty()) {
        const quint32 id = quint32(_falha.GetID());
        for (const auto &e : _lista.Lista())
            if (e->FFalhaPC == _desc.codigo && e->FFalhaID == id && HexaCompacta(e->FCodHexa) == compacto)
                return e.get();
        return nullptr;
    }
    for (const auto &e : _lista.Lista())
        if (e->FFalhaPC == _desc.codigo && e->GetDescMsgAdic() == _desc.descricao)
            return e.get();
    return nullptr;
}

void FaultDescriber::LoadFalhasDTB(const std::vector<const TClassFalha *> &_falhas, TListaFalhasDTB &_lista,
                                   TListaFalhasDTB &_estatistica) const
{
    AddDebug(QStringLiteral("LoadFalhasDTB"));
    AddDebug(QStringLiteral("LoadFalhasDTB, count DTB: ") + QString::number(_lista.Count())
             + QStringLiteral(" count Falhas: ") + QString::number(_falhas.size()));
    // Equal counts end the load at once. A null pointer in _falhas still counts toward that size.
    if (qsizetype(_lista.Count()) != qsizetype(_falhas.size())) {
        for (const TClassFalha *falha : _falhas) {
            if (!falha)
                continue;
            const FaultDescription d = Describe(*falha);
            const TClassFalhaDTB *entrada = FindSame(_lista, *falha, d);
            if (!entrada) {
                TClassFalhaDTB nova;
                nova.FFalhaID = quint32(falha->GetID());
                nova.FFalhaPC = d.codigo;
                nova.FCodHexa = falha->FFalhaHexa;
                // Without a database row only the description is filled, and the group, scanner
                // and title IDs keep their defaults.
                if (d.falhaBanco) {
                    nova.FGrupoID = d.falhaBanco->FID_GRUPO_FALHAS;
                    nova.FScannerID = d.falhaBanco->FID_SCANNER;
                    nova.FTituloID = d.falhaBanco->FID_TITULO;
                    nova.FDescricao = d.falhaBanco->FTitulo;
                } else {
                    nova.FDescricao = d.descricao;
                }
                if (!d.msgAdicional.isEmpty()) {
                    nova.FMsgAdicionalID = falha->GetMsgAdicionalNumero();
                    nova.FMsgAdicionalDesc = d.msgAdicional;
                }
                if (!d.status.isEmpty()) {
                    nova.FStatusID = quint32(falha->GetStatusID());
                    nova.FStatusDesc = d.status;
                }
                // The pointer returned by Add is the entry whose copy may go into the statistics
                // list below.
                entrada = _lista.Add(nova);
            }
            // The statistics list is checked with the same rule, so a fault already in _lista is
            // still copied once into _estatistica if it is missing there.
            if (!FindSame(_estatistica, *falha, d))
                _estatistica.Add(*entrada);
        }
    }
    AddDebug(QStringLiteral("LoadFalhasDTB - saindo"));
}
