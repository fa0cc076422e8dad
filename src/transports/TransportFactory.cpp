#include "TransportFactory.h"

#include "TClassDiagBrisel.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_USB.h"

std::unique_ptr<Transport> TransportFactory::Create(TTypeConexao _tipo, const QStringList &_portasExtras)
{
    if (_tipo == TTypeConexao::tcUSB) {
        auto usb = std::make_unique<TClass_USB>();
        usb->SetPortasExtras(_portasExtras);
        return usb;
    }
    return nullptr;
}

std::unique_ptr<TClassDiagBrisel> TransportFactory::CreateDiag(TTypeConexao _tipo, Clock &_clock,
                                                               const QStringList &_portasExtras)
{
    return std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(
        std::make_unique<TClass_BriselConexao>(_tipo, Create(_tipo, _portasExtras)), _clock));
}
