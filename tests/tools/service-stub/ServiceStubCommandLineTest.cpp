// service-stub's command line as a user types it. Every row is refused or answered before the
// stand-in would start serving.

#include "ToolCommandLineCase.h"

namespace {

// The parameter type is one ToolCommandLineCase per row, so each row becomes a separate test
// instance.
class ServiceStubCommandLineTable : public ::testing::TestWithParam<ToolCommandLineCase>
{};

TEST_P(ServiceStubCommandLineTable, ExitCodeAndMessage)
{
    // SERVICE_STUB_EXE is a build-time macro holding the executable's path. "service-stub" is the
    // program name that the expected messages begin with.
    ExpectToolCommandLine(QStringLiteral(SERVICE_STUB_EXE), QStringLiteral("service-stub"), GetParam());
}

// Fields per row: name, arguments, exit code, then a text checked on success rows and a text
// checked on error rows. Help and version exit 0; every usage error exits 2. The last lambda names
// each instance after its row, so names must stay unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(
    Process, ServiceStubCommandLineTable,
    ::testing::Values(
        ToolCommandLineCase{"Help", {"--help"}, 0, "Usage: service-stub [options]\n", nullptr},
        ToolCommandLineCase{"HelpNamesThePortsAndTheirDefaults", {"-h"}, 0, "--general-port <N>", nullptr},
        ToolCommandLineCase{
            "HelpListsTheExitStatus", {"--help"}, 0, "Exit status: 0 ended by SIGINT or SIGTERM", nullptr},
        ToolCommandLineCase{"Version", {"--version"}, 0, "service-stub " ORVA6_VERSION "\n", nullptr},
        ToolCommandLineCase{"UnknownOption", {"--bogus"}, 2, nullptr, "service-stub: Unknown option 'bogus'.\n"},
        ToolCommandLineCase{"MissingValue", {"--mnu"}, 2, nullptr, "service-stub: Missing value after '--mnu'.\n"},
        ToolCommandLineCase{
            "UnexpectedArgument", {"extra"}, 2, nullptr, "service-stub: unexpected argument \"extra\"\n"},
        ToolCommandLineCase{"BadServicePack",
                            {"--sp", "x"},
                            2,
                            nullptr,
                            "service-stub: --sp: expected a whole number of at least 0, got \"x\"\n"},
        ToolCommandLineCase{"PortOutOfRange",
                            {"--update-port", "70000"},
                            2,
                            nullptr,
                            "service-stub: --update-port: expected a port 0..65535, got \"70000\"\n"},
        ToolCommandLineCase{"CertificateWithoutKey",
                            {"--cert", "{dir}/server.pem"},
                            2,
                            nullptr,
                            "service-stub: --cert and --key go together\n"},
        ToolCommandLineCase{"NoSuchFolder",
                            {"--mnu", "{dir}/none"},
                            2,
                            nullptr,
                            "service-stub: --mnu: no such folder \"{dir}/none\"\n"},
        ToolCommandLineCase{"NoSuchDictionary",
                            {"--dictionary", "{dir}/none.json"},
                            2,
                            nullptr,
                            "service-stub: --dictionary: no such file or folder \"{dir}/none.json\"\n"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
