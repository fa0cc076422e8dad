// The console connects like the application, but only the application reports a connection
// to the portal: a server listening at the build's portal address hears nothing.

#include "BriselCli.h"
#include "ConsoleRun.h"
#include "LocalServer.h"
#include "OnlineEnderecos.h"

#include <atomic>

namespace {

using ConsolePortal = ConsoleRun;

TEST_F(ConsolePortal, ConnectSendsNothingToThePortal)
{
    LocalServer portal;
    std::atomic<int> pedidos{0};
    portal.server().set_pre_routing_handler([&](const httplib::Request &, httplib::Response &) {
        ++pedidos;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (!portal.start(OnlineEnderecos::PortaGeral))
        GTEST_SKIP() << "port " << OnlineEnderecos::PortaGeral << " is taken on this machine";

    ASSERT_EQ(Start({"--pty", link, "--profile", profile}), "ready " + link);
    EXPECT_EQ(Run({"connect", "--remembered", link, "--data", dir.filePath("data")}), BriselCli::Ok) << err.str();
    EXPECT_EQ(out.str(), link.toStdString() + ": Brisel V6, firmware 0625, serial 123456\n");
    EXPECT_EQ(pedidos.load(), 0);
}

} // namespace
