// The online library over TCP loopback against the station simulator's server: the endpoint
// from the registry, a whole connection with state, SZL and records, and the ways a station can
// fail to answer - each giving a code, none a hang.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/codes.h"
#include "host/registry.h"
#include "online/codes.h"
#include "online/online_connection.h"
#include "online/record_address.h"
#include "online/station_trouble.h"
#include "online/y5lib.h"
#include "tests/support/memory_registry.h"
#include "tests/support/module_factory.h"
#include "tests/support/scratch_dir.h"
#include "tools/cpsim/cpsim_options.h"
#include "tools/cpsim/tcp_server.h"

namespace {

using namespace online;
using Bytes = std::vector<std::uint8_t>;
// Registry key of the default access point; every Endpoint, RequestTimeoutMs and ConnectTimeoutMs
// value in these tests is written under it, so it must match the key the library reads for that
// access point.
const std::string kKey = std::string(kAccessPointKey) + kDefaultAccessPoint;

// A record that answers what was last written to it.
class Echo : public cpsim::RecordServer {
public:
    // The only record number this server answers for; the tests write and read record 239 at the
    // module's rack 0, slot 5 address.
    std::vector<std::uint16_t> Records() const override { return {239}; }
    // The record number is ignored and a copy of the written bytes is kept whole; the default
    // result is what the test's WriteRecord expects as 0.
    cpsim::RecordResult Write(std::uint16_t, std::span<const std::uint8_t> data) override {
        last.assign(data.begin(), data.end());
        return {};
    }
    // Gives back at most `length` bytes of the last write, cut from the end. A shorter stored
    // buffer comes back as it is, and before any write the answer is empty.
    cpsim::RecordResult Read(std::uint16_t, std::uint16_t length) override {
        Bytes d = last;
        if (d.size() > length) d.resize(length);
        // The 0 goes with the trimmed bytes as the result of the read.
        return {0, d};
    }
    // Public so a test can compare what arrived against what it sent.
    Bytes last;
};

// Each test gets an in-memory registry installed as the library's registry, a simulated station
// served on a system-chosen loopback port, the endpoint written to point at it, and a CP 731
// document addressed to rack 0, slot 5.
class OnlineTcp : public ::testing::Test {
protected:
    // Order counts: the port is only known after Listen, so the endpoint can be written only then;
    // the registry is installed before any connection can read it.
    OnlineTcp() {
        SetRegistry(&registry);
        // Port 0 lets the system choose a free port; the tests treat a returned 0 as a failed
        // listen.
        port = server.Listen(0);
        server.Start();
        Point(std::to_string(port));
        // Rack 0 and slot 5 are what the open sends; WholeConnectionOverLoopback finds the slot in
        // parameter 51 of the station's last open.
        doc.m_nRack = 0;
        doc.m_nSlot = 5;
    }
    // Removes the global registry pointer so nothing uses this fixture's registry after it is
    // destroyed.
    ~OnlineTcp() override { SetRegistry(nullptr); }

    // Rewrites both values under kKey and can be called again mid-test to change the request
    // timeout on the same port; 500 ms when none is given.
    void Point(const std::string& portText, int requestMs = 500) {
        registry.write(host::Hive::LocalMachine, kKey, "Endpoint", "127.0.0.1:" + portText);
        registry.write(host::Hive::LocalMachine, kKey, "RequestTimeoutMs", std::to_string(requestMs));
    }

    support::MemoryRegistry registry;
    // Members are built in declaration order: the station must exist before the server that takes
    // it, and the module before the document reference and the connection built on it.
    cpsim::Station station;
    cpsim::TcpServer server{station};
    std::uint16_t port = 0;
    support::ModuleDocument module{kCP731, 0, 81};
    CPtpDoc& doc = module.doc;
    COnlineConnection connection{doc};
    // Filled in by OpenConnection; directHandle stays unused unless a direct route is asked for.
    std::uint32_t handle = 0, directHandle = 0;
};

TEST_F(OnlineTcp, WholeConnectionOverLoopback) {
    // A zero port means the fixture's Listen failed, and nothing after it could connect.
    ASSERT_NE(port, 0);
    auto echo = std::make_shared<Echo>();
    // The echo server sits at the same rack and slot the document addresses, so the channel's
    // record calls reach it.
    station.AddRecordServer(echo, RackSlotModuleAddress(0, 5));
    station.SetState(cpsim::kRun);
    // OpenConnection gives 1 on success and 0 on failure; LastResult is streamed only to explain a
    // failure.
    ASSERT_EQ(connection.OpenConnection(false, false, handle, directHandle), 1) << connection.LastResult();
    // Slot 5 from doc.m_nSlot must arrive as byte 51 of the open's parameters.
    EXPECT_EQ(station.LastOpen().parameters.at(51), 5);

    int state = -1;
    // ReadCpuState gives 0 when the read works; a station in RUN reports 8.
    ASSERT_EQ(connection.ReadCpuState(state), 0);
    EXPECT_EQ(state, 8);
    // The station's state is read anew on every call, so a change shows without reopening.
    station.SetState(cpsim::kStop);
    ASSERT_EQ(connection.ReadCpuState(state), 0);
    EXPECT_EQ(state, kStateStop);

    // A record larger than one TCP segment goes and comes back whole.
    Bytes data(3000);
    // Each byte is i * 7 cut to 8 bits, e.g. i = 37 gives 259, stored as 3. The pattern shifts
    // with the position, so a lost, doubled or reordered segment shows in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    auto channel = connection.Channel();
    const std::uint16_t address = RackSlotModuleAddress(0, 5);
    ASSERT_EQ(channel->WriteRecord(RecordWriteRequest(239, address, data)), 0);
    EXPECT_EQ(echo->last, data);
    Bytes response;
    // Asks for 3000 bytes of record 239 with room for 3004: the response carries 4 bytes ahead of
    // the record data, which the next check skips.
    ASSERT_EQ(channel->ReadRecord(RecordAddress(3000, 239, address), response, 3004), 0);
    EXPECT_EQ(Bytes(response.begin() + 4, response.end()), data);

    // No direct route was opened, so 0 goes as the direct handle; the handle count after it shows
    // the close released everything the open took.
    EXPECT_EQ(connection.CloseConnection(handle, 0), 0);
    EXPECT_EQ(OpenHandleCount(), 0u);
}

TEST_F(OnlineTcp, DirectRouteOverLoopback) {
    // Asking for the direct route must hand back a second, nonzero handle, and both handles are
    // given to the close.
    ASSERT_EQ(connection.OpenConnection(true, true, handle, directHandle), 1);
    EXPECT_NE(directHandle, 0u);
    int state = -1;
    EXPECT_EQ(connection.ReadCpuState(state), 0);
    EXPECT_EQ(connection.CloseConnection(handle, directHandle), 0);
    EXPECT_EQ(OpenHandleCount(), 0u);
}

// A station that takes the request and never answers: the call comes back with the timeout.
// A station that stops answering: the request's code, the user told in plain words, and a wait
// that lasts beyond a second announced when it has and again when it ends.
TEST_F(OnlineTcp, SilentStationTimesOut) {
    // One entry per call of the slow-station notice, holding only its waiting flag.
    std::vector<bool> told;
    // The text and the number passed to the notice are not checked here.
    SetSlowStationNotice([&told](bool waiting, const std::string&, int) { told.push_back(waiting); });
    // One timeout below a second and one above it; only the longer one may announce a wait.
    for (int requestMs : {200, 1200}) {
        told.clear();
        // With silentAfter 1 the open still gets its answer, and the state read that follows gets
        // none.
        station.SetFaults({.silentAfter = 1});
        // Same port each round; only the request timeout changes.
        Point(std::to_string(port), requestMs);
        ASSERT_EQ(connection.OpenConnection(true, false, handle, directHandle), 1);
        // Made before the failing calls so it collects the trouble they report; each round has its
        // own.
        const StationTroubleWatch trouble;
        int state = -1;
        EXPECT_EQ(connection.ReadCpuState(state), kTimeout);
        // After a timed-out request the connection counts as lost, and the close reports it.
        EXPECT_EQ(connection.CloseConnection(handle, 0), kConnectionLost);
        ASSERT_TRUE(trouble.News()) << requestMs;
        // The seconds in the text are 1 for 200 ms and 2 for 1200 ms. The news must start with
        // this text; rfind at position 0 equals 0 only for a prefix.
        const std::string expected = "Die Station unter 127.0.0.1:" + std::to_string(port) + " hat " +
                                     std::to_string(requestMs > 1000 ? 2 : 1) + " s lang nicht geantwortet";
        EXPECT_EQ(trouble.News()->rfind(expected, 0), 0u) << *trouble.News();
        // 1200 ms gives exactly one announcement that the wait began and one that it ended; 200 ms
        // gives no call at all.
        const std::vector<bool> announced = requestMs > 1000 ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(told, announced) << requestMs;
    }
    // Clears the notice so no later call reaches the lambda that captures `told`, which dies with
    // this test.
    SetSlowStationNotice({});
}

TEST_F(OnlineTcp, DroppedConnectionAndSlowStation) {
    // A new fault set: a 20 ms delay on each answer and a drop after one request, so the open
    // works and the state read finds the connection gone.
    station.SetFaults({.latencyMs = 20, .dropAfter = 1});
    ASSERT_EQ(connection.OpenConnection(true, false, handle, directHandle), 1);
    int state = -1;
    EXPECT_EQ(connection.ReadCpuState(state), kConnectionLost);
    // The result is not checked; the close only has to release the handle before the second open.
    connection.CloseConnection(handle, 0);
    // A new fault set with only a 1000 ms delay, against a 100 ms request timeout, so the open
    // itself times out.
    station.SetFaults({.latencyMs = 1000});
    Point(std::to_string(port), 100);
    // A failed open gives 0, with the reason in LastResult and no handle left open.
    EXPECT_EQ(connection.OpenConnection(true, false, handle, directHandle), 0);
    EXPECT_EQ(connection.LastResult(), kTimeout);
    EXPECT_EQ(OpenHandleCount(), 0u);
}

// A port nobody listens on, a listener that never accepts the frames' answers, an endpoint that
// is no endpoint.
TEST_F(OnlineTcp, UnreachableEndpointsGiveNoStation) {
    // Bound to a system-chosen loopback port but never listening: while this socket stays open the
    // port is taken and cannot be bound by a listener, so a connect there is refused.
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // getsockname reads back the port that bind chose.
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string unused = std::to_string(ntohs(a.sin_port));  // bound, not listening
    // The same text for the three endpoints that do not parse.
    const std::string invalid = "Keine Verbindung zur Station: der Wert Endpoint unter " + kKey +
                                " in hklm.ini ist kein gültiger Endpunkt";
    struct Case {
        const char* what;
        std::string endpoint;
        std::int32_t result;
        std::string says;  // what the user reads after the messages
    } cases[] = {
        {"nobody listens", "127.0.0.1:" + unused, kNoStation,
         "Keine Verbindung zur Station: unter 127.0.0.1:" + unused + " (Zugangspunkt Y5ONLINE) nimmt keine Station "
         "Verbindungen an. Prüfen Sie, ob die Station läuft und ob der Wert Endpoint unter " + kKey + " in hklm.ini "
         "auf sie zeigt."},
        {"no port number", "127.0.0.1:x", kNoStation, invalid},
        {"port out of range", "127.0.0.1:70000", kNoStation, invalid},
        {"no host", ":" + std::to_string(port), kNoStation, invalid},
    };
    // Only the Endpoint value changes per case; the request timeout stays as the fixture wrote it.
    for (const Case& c : cases) {
        registry.write(host::Hive::LocalMachine, kKey, "Endpoint", c.endpoint);
        // A new watch per case, so each case's news is only its own.
        const StationTroubleWatch trouble;
        EXPECT_EQ(connection.OpenConnection(true, false, handle, directHandle), 0) << c.what;
        EXPECT_EQ(connection.LastResult(), c.result) << c.what;
        ASSERT_TRUE(trouble.News()) << c.what;
        // The news must begin with the expected text; anything after it is not checked.
        EXPECT_EQ(trouble.News()->rfind(c.says, 0), 0u) << c.what << ": " << *trouble.News();
    }
    ::close(closed);
}

// Without a registry given, the library reads the programs' registry files (QORB4_REGISTRY).
TEST_F(OnlineTcp, EndpointFromTheProgramsRegistryFiles) {
    // With no registry given, the library falls back to the registry files named by
    // QORB4_REGISTRY.
    SetRegistry(nullptr);
    support::ScratchDir dir("online_registry");
    // The old value is kept so the variable can be restored, or removed if it was not set.
    const char* before = std::getenv("QORB4_REGISTRY");
    const std::string saved = before ? before : "";
    ::setenv("QORB4_REGISTRY", dir.path.c_str(), 1);
    {
        // Writes into the scratch directory named by QORB4_REGISTRY; the block ends this object
        // before the library opens the connection.
        host::IniRegistry ini;
        ASSERT_TRUE(ini.write(host::Hive::LocalMachine, kKey, "Endpoint", "127.0.0.1:" + std::to_string(port)));
    }
    // The fixture's in-memory registry also holds the endpoint, but it is no longer installed, so
    // a success here comes from the file.
    EXPECT_EQ(connection.OpenConnection(true, false, handle, directHandle), 1) << connection.LastResult();
    EXPECT_EQ(connection.CloseConnection(handle, 0), 0);
    if (before)
        ::setenv("QORB4_REGISTRY", saved.c_str(), 1);
    else
        ::unsetenv("QORB4_REGISTRY");
}

TEST(OnlineEndpoint, RegistryValues) {
    support::MemoryRegistry r;
    auto e = EndpointOf(r, "Y5ONLINE");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->host, "127.0.0.1");
    EXPECT_EQ(e->port, kDefaultPort);
    // An Endpoint without a port keeps kDefaultPort, and ConnectTimeoutMs goes into the connect
    // timeout.
    r.write(host::Hive::LocalMachine, kKey, "Endpoint", "station.local");
    r.write(host::Hive::LocalMachine, kKey, "ConnectTimeoutMs", "250");
    e = EndpointOf(r, "Y5ONLINE");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->host, "station.local");
    EXPECT_EQ(e->port, kDefaultPort);
    EXPECT_EQ(e->timeouts.connectMs, 250);
    // Another access point reads its own key, which is absent, so it gets the defaults instead of
    // Y5ONLINE's values.
    EXPECT_TRUE(EndpointOf(r, "OTHER"));  // another access point: its own (absent) entry
    // A request timeout of 0 makes EndpointOf give nothing at all.
    r.write(host::Hive::LocalMachine, kKey, "RequestTimeoutMs", "0");
    EXPECT_FALSE(EndpointOf(r, "Y5ONLINE"));
}

TEST(CpsimOptions, CommandLine) {
    // In the cases, -1 for drop and silent means the option was not given; a failing case only
    // checks that an error text came with it.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int port, state, latency, drop, silent;
        std::int32_t openResult;
    } cases[] = {
        {{}, true, kDefaultPort, cpsim::kStop, 0, -1, -1, 0},
        {{"--port", "0", "--state", "RUN", "--latency-ms", "15", "--drop-after", "3"}, true, 0, cpsim::kRun, 15, 3, -1, 0},
        {{"--silent-after", "2", "--open-result", "0xFFF60001"}, true, kDefaultPort, cpsim::kStop, 0, -1, 2,
         kNoStation},
        {{"--state", "5"}, true, kDefaultPort, 5, 0, -1, -1, 0},
        {{"--driver-present", "--state", "RUN", "--fw-reset-first"}, true, kDefaultPort, cpsim::kRun, 0, -1, -1, 0},
        {{"--port", "65536"}, false, 0, 0, 0, 0, 0, 0},
        {{"--state", "WAIT"}, false, 0, 0, 0, 0, 0, 0},
        {{"--latency-ms", "-1"}, false, 0, 0, 0, 0, 0, 0},
        {{"--drop-after"}, false, 0, 0, 0, 0, 0, 0},
        {{"--colour", "red"}, false, 0, 0, 0, 0, 0, 0},
        {{"--driver", "NINECHARS"}, false, 0, 0, 0, 0, 0, 0},
        {{"--driver", "ASCII:1"}, false, 0, 0, 0, 0, 0, 0},
        {{"--fw-version", "2.1"}, false, 0, 0, 0, 0, 0, 0},
        {{"--fw-version", "2.1.256"}, false, 0, 0, 0, 0, 0, 0},
        {{"--ident", "medium"}, false, 0, 0, 0, 0, 0, 0},
    };
    // argv[0] is the program name as ParseOptions expects; the pointers point into c.args, which
    // outlives argv.
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("cpsim")};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        cpsim::Options o;
        std::string error;
        const bool ok = cpsim::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
        // The trace names each case by its first argument.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        ASSERT_EQ(ok, c.ok) << error;
        // On refusal the other option fields are not compared.
        if (!ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.port, c.port);
        EXPECT_EQ(o.state, c.state);
        EXPECT_EQ(o.faults.latencyMs, c.latency);
        EXPECT_EQ(o.faults.dropAfter, c.drop);
        EXPECT_EQ(o.faults.silentAfter, c.silent);
        EXPECT_EQ(o.faults.openResult, c.openResult);
    }
}

// The module the options describe answers its records and gives its identification list as the
// controller's SZL 0x0011.
TEST(CpsimOptions, ModuleOfTheCommandLine) {
    // One command line that sets the module address, driver, firmware, order number and failure
    // options at once.
    const char* args[] = {"cpsim", "--module-address", "0x150", "--driver", "PRNT:1.2", "--fw-version", "3.4.5",
                          "--order-no", "9QX4 731-1L", "--fail-code", "0xFFF60003", "--fw-fail-read", "2", "--driver-echo", "9",
                          "--driver-ident-length", "193"};
    cpsim::Options o;
    std::string error;
    // std::size(args) gives the argument count, program name included.
    ASSERT_TRUE(cpsim::ParseOptions(std::size(args), const_cast<char**>(args), o, error)) << error;
    // "PRNT:1.2" splits into the driver name and its high and low version numbers.
    EXPECT_EQ(o.driver.driverName, "PRNT");
    EXPECT_EQ(o.driver.verHi, 1);
    EXPECT_EQ(o.driver.verLo, 2);
    // "3.4.5" is stored as 'V' followed by the three numbers.
    EXPECT_EQ(o.ident.firmware, (std::array<std::uint8_t, 4>{'V', 3, 4, 5}));
    EXPECT_EQ(o.firmware.failRead, 2);
    EXPECT_EQ(o.driver.echo, 9);
    EXPECT_EQ(o.driver.identLength, 193);
    // The one fail code given in hex is expected to equal kConnectionLost, for the firmware and
    // the driver alike.
    EXPECT_EQ(o.firmware.failCode, kConnectionLost);
    EXPECT_EQ(o.driver.failCode, kConnectionLost);

    cpsim::Station station;
    cpsim::Configure(station, o);
    // Routes access point CPSIM to an in-process connection to this station, with no TCP in
    // between; the error out-parameter is set to 0.
    RouteAccessPoint("CPSIM", [&](std::int32_t& e) {
        e = 0;
        return ConnectInProcess(station.Connect());
    });
    // An all-zero parameter block for the descriptor of access point CPSIM.
    std::array<std::uint8_t, kParameterBlockSize> block{};
    ConnectionDescriptor d{1, "CPSIM", block.data()};
    std::uint32_t h = 0;
    // Unlike OpenConnection, y5db_open gives 0 on success.
    ASSERT_EQ(y5db_open(0, 0, 0, &d, &h, nullptr, 0), 0);
    auto channel = LibraryChannel(h);
    Bytes szl;
    // SZL 0x0011, read with room for 108 bytes, must equal the ident list built from the parsed
    // options.
    ASSERT_EQ(channel->ReadSzl(0x0011, 0, szl, 108), 0);
    EXPECT_EQ(szl, cpsim::ModuleIdentList(o.ident));
    Bytes response;
    // Record 248 answers only at the module address given on the command line, 0x150; at 0x160
    // there is no such record.
    EXPECT_EQ(channel->ReadRecord(RecordAddress(12, 248, 0x150), response, 16), 0);
    EXPECT_EQ(channel->ReadRecord(RecordAddress(12, 248, 0x160), response, 16), kNoSuchRecord);
    EXPECT_EQ(y5db_close(h, 0, 0), 0);
    // Removes the route so later tests do not reach this station, which dies with the test.
    RouteAccessPoint("CPSIM", {});
}

// The program: started on a free port, it says which, answers the library and ends on SIGTERM.
TEST(CpsimProgram, ServesOnThePortItPrints) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // The child sends its standard output into the pipe and runs the simulator; if exec fails it
    // ends with 127 and the parent sees no listening line.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(PTP_CPSIM, "cpsim", "--port", "0", "--state", "RUN", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent closed its write end, so the read ends at the first newline or when the child's
    // output closes.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const std::string prefix = "cpsim: listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;

    support::MemoryRegistry registry;
    registry.write(host::Hive::LocalMachine, kKey, "Endpoint", line.substr(prefix.size() - 10));
    SetRegistry(&registry);
    support::ModuleDocument module{kCP731, 0, 81};
    COnlineConnection connection{module.doc};
    std::uint32_t handle = 0, direct = 0;
    EXPECT_EQ(connection.OpenConnection(true, false, handle, direct), 1) << connection.LastResult();
    int state = -1;
    EXPECT_EQ(connection.ReadCpuState(state), 0);
    EXPECT_EQ(state, 8);
    EXPECT_EQ(connection.CloseConnection(handle, 0), 0);
    SetRegistry(nullptr);

    ::kill(pid, SIGTERM);
    // The program must end on SIGTERM by exiting normally with status 0.
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A station started with --detach: the call returns once it listens, with the serving process's
// number on standard output and nothing of the station holding the caller's pipe open.
struct Detached {
    // 0 when the start failed or its output could not be read.
    pid_t pid = 0;
    std::string endpoint;  // what it said it listens on
};
// Runs the simulator with --detach on a free port, standard error merged in, and reads all it
// writes. fgets stops only when every holder of the pipe has closed it, so the return also shows
// the station let go of the pipe.
Detached startDetached(const std::string& options) {
    Detached d;
    FILE* pipe = ::popen((std::string(PTP_CPSIM) + " --detach --port 0 " + options + " 2>&1").c_str(), "r");
    if (!pipe) return d;
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;  // ends only when the pipe is let go
    // A nonzero exit status of the started command counts as failure.
    if (::pclose(pipe) != 0) return d;
    const std::string prefix = "cpsim: listening on ";
    const size_t at = said.find(prefix + "127.0.0.1:");
    if (at == std::string::npos) return d;
    const size_t lineEnd = said.find('\n', at);
    d.endpoint = said.substr(at + prefix.size(), lineEnd - at - prefix.size());
    // Everything except the listening line; atol skips leading whitespace and reads the process
    // number from its start.
    const std::string rest = said.substr(0, at) + said.substr(lineEnd + 1);
    d.pid = static_cast<pid_t>(std::atol(rest.c_str()));
    return d;
}

// Ends a detached station and waits until it is gone. It is no child of this test: once ended it
// may stay a zombie until the system reaps it, and then it has finished all it does.
bool gone(pid_t pid) {
    // The state letter follows the last ')' of /proc/<pid>/stat, since the command name in
    // parentheses may itself contain spaces or ')'.
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    // No stat file: the process no longer exists.
    if (!stat) return true;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    // No ')' or nothing after it is taken as gone; "Z" after ") " marks a zombie, which has
    // finished its work.
    return !close || close[1] == '\0' || close[2] == 'Z';
}
void stop(const Detached& d) {
    // Polls every 5 ms until the process is gone or a zombie.
    ASSERT_EQ(::kill(d.pid, SIGTERM), 0);
    while (!gone(d.pid)) ::usleep(5000);
}

// Opens a connection as the programs do, through `registry`, and reads the controller's state.
int stateThrough(host::Registry& registry) {
    // Installs the registry just for this one connection and removes it again before returning.
    SetRegistry(&registry);
    support::ModuleDocument module{kCP731, 0, 81};
    COnlineConnection connection{module.doc};
    std::uint32_t handle = 0, direct = 0;
    // Stays -1 when the open fails, so a failed connection cannot pass for a state.
    int state = -1;
    if (connection.OpenConnection(true, false, handle, direct) == 1) {
        connection.ReadCpuState(state);
        connection.CloseConnection(handle, 0);
    }
    SetRegistry(nullptr);
    return state;
}

TEST(CpsimProgram, DetachedStationListensWhenTheCallReturns) {
    const Detached d = startDetached("--state STOP");
    ASSERT_GT(d.pid, 0);
    ASSERT_NE(d.endpoint, "");
    support::MemoryRegistry registry;
    registry.write(host::Hive::LocalMachine, kKey, "Endpoint", d.endpoint);
    // A station started in STOP reports 4.
    EXPECT_EQ(stateThrough(registry), 4) << d.endpoint;
    stop(d);
}

// --register: while a station serves, the programs' registry names it; when it ends, the value
// before it is back. Stations that end in the reverse order of their start hand it back in turn.
TEST(CpsimProgram, RegisteredStationIsTheOneTheProgramsReach) {
    support::ScratchDir dir{"cpsim_register"};
    ::setenv("QORB4_REGISTRY", dir.path.c_str(), 1);
    host::IniRegistry registry(dir.path.string());
    // A value already present, which the registered stations must hand back when they end.
    ASSERT_TRUE(registry.write(host::Hive::LocalMachine, kKey, "Endpoint", "127.0.0.1:9"));
    const auto endpoint = [&] { return registry.read(host::Hive::LocalMachine, kKey, "Endpoint").value_or("<none>"); };

    const Detached first = startDetached("--register --state RUN");
    ASSERT_GT(first.pid, 0);
    EXPECT_EQ(endpoint(), first.endpoint);
    EXPECT_EQ(stateThrough(registry), 8);
    // The second registered station replaces the first's endpoint; the connection then reaches the
    // STOP station.
    const Detached second = startDetached("--register --state STOP");
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(endpoint(), second.endpoint);
    EXPECT_EQ(stateThrough(registry), 4);
    // Ending the later station first hands back the first station's endpoint, and ending that one
    // hands back the value from before.
    stop(second);
    EXPECT_EQ(endpoint(), first.endpoint);
    stop(first);
    EXPECT_EQ(endpoint(), "127.0.0.1:9");

    // without a value before, none after
    ASSERT_TRUE(registry.remove(host::Hive::LocalMachine, kKey, "Endpoint"));
    const Detached only = startDetached("--register");
    ASSERT_GT(only.pid, 0);
    EXPECT_EQ(endpoint(), only.endpoint);
    stop(only);
    EXPECT_EQ(endpoint(), "<none>");
}

}  // namespace
