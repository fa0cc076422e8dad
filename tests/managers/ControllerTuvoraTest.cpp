// The workshop's data after a connection, against a local stand-in of the workshop-assistant
// web service: the four steps with the login's token, and every refused login still ending.

#include "DebugCapture.h"
#include "LocalServer.h"
#include "TClass_RestLib.h"
#include "TOrva6Plus_ControllerTuvora.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The scanner serial passed to GetInfoTuvoraByNrSerie; the first request must carry the same
// number as the text "123456", base64-encoded into the path.
constexpr quint32 kSerie = 123456;

// Base64 of the given text. It builds both the expected token-request path and the serial inside
// each login answer, so the path and the answer use the same encoding.
std::string B(const std::string &_T)
{
    return QByteArray::fromStdString(_T).toBase64().toStdString();
}

// One login answer the server returns and what must follow from it: whether the controller ends
// authenticated, whether the company data is fetched, and a log line to look for (an empty text
// checks no log).
struct Caso
{
    const char *nome;
    std::string login;
    bool autenticado;
    bool empresa;
    const char *log;
};

class ControllerTuvora : public ::testing::TestWithParam<Caso>
{};

TEST_P(ControllerTuvora, EveryLoginEndsAndOnlyTheScannersOwnFetchesTheCompany)
{
    const Caso &c = GetParam();
    LocalServer server;
    std::mutex mutex;
    std::vector<std::string> pedidos;
    auto &s = server.server();
    // The server answers on its own thread, so every request's path and Authorization header is
    // recorded under the mutex. The token path returns the case's login body, the two company
    // paths return fixed JSON, and any other path returns the address.
    s.Get("/tuvoradiagapi/(.*)", [&](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard<std::mutex> l(mutex);
            pedidos.push_back(req.path + " " + req.get_header_value("Authorization"));
        }
        const std::string p = req.path;
        if (p.find("/Authenticate/v1/GetToken/") != std::string::npos)
            res.set_content(c.login, "application/json");
        else if (p.find("/Empresa/GetByNrSerie/") != std::string::npos)
            res.set_content(R"({"result":[{"ID":7,"NOME_FANTASIA":"Oficina Central","CNPJ":"00.000.000/0001-00"}]})",
                            "application/json");
        else if (p.find("/Empresa/GetTelsByNrSerie/") != std::string::npos)
            res.set_content(R"({"result":[{"DDD":"11","TELEFONE":"5555-0101"},{"DDD":"11","TELEFONE":"5555-0102"}]})",
                            "application/json");
        else
            res.set_content(R"({"result":[{"ENDERECO":"Rua A, 10","ZIP_CODE":"01000-000"}]})", "application/json");
    });
    ASSERT_TRUE(server.start());

    DebugCapture log;
    TClass_RestLib rest;
    TOrva6Plus_ControllerTuvora controller(rest, server.baseUrl() + "tuvoradiagapi/");
    // The end callback counts how many times it runs. The loop pumps Qt events until it has run
    // once, for at most 10 s of real time.
    int fins = 0;
    controller.GetInfoTuvoraByNrSerie(kSerie, [&fins] { ++fins; });
    QElapsedTimer t;
    t.start();
    while (fins == 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    EXPECT_EQ(fins, 1);
    EXPECT_FALSE(controller.Rodando());
    EXPECT_EQ(controller.GetAuthenticated(), c.autenticado);
    EXPECT_EQ(controller.Empresa().has_value(), c.empresa);
    std::lock_guard<std::mutex> l(mutex);
    ASSERT_FALSE(pedidos.empty());
    // The token request carries no bearer, so its Authorization header is empty and the recorded
    // entry ends in a bare space.
    EXPECT_EQ(pedidos[0], "/tuvoradiagapi/Authenticate/v1/GetToken/" + B("123456") + " ");
    // An accepted login makes exactly four requests: the token request, then three more that each
    // carry the token from the login answer.
    if (c.empresa) {
        ASSERT_EQ(pedidos.size(), 4u);
        for (size_t i = 1; i < pedidos.size(); ++i)
            EXPECT_NE(pedidos[i].find("Bearer tok-oficina"), std::string::npos) << pedidos[i];
        EXPECT_EQ(controller.Empresa()->FDados["NOME_FANTASIA"], "Oficina Central");
        ASSERT_TRUE(controller.Empresa()->FTelefones);
        EXPECT_EQ(controller.Empresa()->FTelefones->size(), 2u);
        ASSERT_TRUE(controller.Empresa()->FEndereco);
        EXPECT_EQ((*controller.Empresa()->FEndereco)["ENDERECO"], "Rua A, 10");
    } else {
        // A refused login stops after the token request.
        EXPECT_EQ(pedidos.size(), 1u);
    }
    // Checks only a non-empty expected log line.
    if (*c.log) {
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.log))) << log.lines().join('\n').toStdString();
    }
}

// The case names show what each login answer tests. The own-scanner login uses mixed-case keys and
// the matching serial. The other-scanner login uses a different serial, and its log shows both
// numbers. A serial that is not a number is logged as 0. The bodies "ERRO" and "VAZIO" are not
// JSON and end as a login failure.
INSTANTIATE_TEST_SUITE_P(
    Logins, ControllerTuvora,
    ::testing::Values(
        Caso{"ownScanner", R"({"result":[{"Token":"tok-oficina","Empresa_Id":7,"Equip_NrSerie":")" + B("123456")
                               + R"(","Usuario_Id":3}]})",
             true, true, ""},
        Caso{"otherScanner", R"({"result":[{"TOKEN":"tok-oficina","EQUIP_NRSERIE":")" + B("654321") + R"("}]})", false,
             false, "Nr de série do Authentication inválido. Bs: 123456 Aut: 654321"},
        Caso{"serialNotANumber", R"({"result":[{"TOKEN":"tok-oficina","EQUIP_NRSERIE":")" + B("abc") + R"("}]})",
             false, false, "Nr de série do Authentication inválido. Bs: 123456 Aut: 0"},
        Caso{"refused", "ERRO", false, false, "Falha no login do Tuvora para nr serie: 123456"},
        Caso{"nothing", "VAZIO", false, false, "Falha no login do Tuvora para nr serie: 123456"}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
