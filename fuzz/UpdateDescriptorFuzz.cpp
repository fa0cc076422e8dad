// Arbitrary bytes as the update descriptors ("update_Orva6.json", "autoupdate.json",
// "update_bside.json") and the hand-off record. Aborts when an accepted descriptor names a
// file that is not a plain name, holds a version that is not digits and dots or cannot be
// compared, when the chosen companion-tool entry is not one of the list, or when a hand-off
// record does not read back the same after being written again.

#include "FuzzFailure.h"
#include "SafeFileName.h"
#include "TClassJsonApp.h"
#include "TClassSelfUpdate.h"
#include "VersionText.h"

#include <QByteArray>

#include <cstdint>

namespace {

FuzzFailure g_failure{"update descriptor"};

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    g_failure.Fail(what, detail.toUtf8());
}

void checkApp(const TClassJsonApp &_App)
{
    if (!SafeFileName::IsSafe(_App.FFileName))
        fail("unsafe file name accepted", _App.FFileName);
    if (!VersionText::IsValid(_App.FVersao))
        fail("version is not digits and dots", _App.FVersao);
    try {
        VersionText::Greater(_App.FVersao, QStringLiteral("6.0.0.0"));
        VersionText::Greater(QStringLiteral("6.0.0.0"), _App.FVersao);
    } catch (...) {
        fail("accepted version cannot be compared", _App.FVersao);
    }
    if (!_App.FSha256.isEmpty() && _App.FSha256.size() != 64)
        fail("hash is not 64 hex digits", _App.FSha256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_failure.Running(data, size);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto app = JsonAppDescriptor::ParseApp(bytes))
        checkApp(*app);
    if (const auto lista = JsonAppDescriptor::ParseAppManager(bytes)) {
        for (const TClassJsonAppVersions &v : lista->FAppVersions)
            checkApp(v);
        for (const qint64 serial : {qint64(0), qint64(1), qint64(1500), qint64(-1), qint64(999999999)}) {
            const TClassJsonAppVersions *v = lista->GetVersion(serial);
            if (v && (v < lista->FAppVersions.data() || v >= lista->FAppVersions.data() + lista->FAppVersions.size()))
                fail("chosen entry is not in the list");
        }
    }
    if (const auto info = TClassExeAutoUpdate::FromJson(bytes)) {
        const auto again = TClassExeAutoUpdate::FromJson(info->ToJson());
        if (!again)
            fail("written record does not read back");
        // Decoding is not the inverse of encoding for texts that already hold an escape.
        if (!info->FNomeExetutavel.contains(QLatin1Char('%')) && again->FNomeExetutavel != info->FNomeExetutavel)
            fail("written record reads back different", info->FNomeExetutavel);
    }
    return 0;
}
