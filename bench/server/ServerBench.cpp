// Server-link benchmarks against the test server on loopback:
// - exchanges per second through the client (frame, connect, send, receive
//   whole, close, check), against a raw Winsock exchange of the same frame
//   sizes that also connects, sends, receives and closes per exchange;
// - a catch-up: the server holds 10,000 newer dictionary records and the
//   dispatcher asks for and hands over one after another.
// The peer serves each connection on a thread of its own, so that its own
// turnaround does not pace either side. The two exchange sides alternate over several rounds (BenchRounds.h);
// prints each side's median rate with its spread, the ratio, and the
// client's own cost per exchange (its time less the raw exchange's) in
// microseconds. Prints "name: value" lines.
#include "bench/common/BenchRounds.h"
#include "server/Communication.h"
#include "server/SocketThread.h"
#include "tools/testserver/TestServer.h"

#include <ws2tcpip.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

const int kExchanges = 1000;
const int kExchangeRounds = 7;
const int kCatchUpRecords = 10000;

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

class CBenchHost : public CCommHost {
public:
    bool IsConnected() override { return true; }
    int GetMainFrameState() override { return 2; }
    void PostBottomNetState() override {}
    void EndForUpdate(const std::wstring&) override {}
};

class CBenchTables : public CSyncTables {
public:
    int GetLocalVersion(int nTable) override { return nTable == SYNC_DICTHEALTHELEMENT ? m_nDict.load() : 0; }
    int ApplyReply(int nCommand, const std::wstring& strReply) override {
        if (nCommand == COMMAND_QUEST_DICTHEALTHELEMENT && strReply.rfind(L"-99999", 0) != 0)
            ++m_nDict;
        return 0;
    }
    std::atomic<int> m_nDict{0};
};

std::string RequestText() {
    std::string s;
    // The user-information request as the client sends it: user, server
    // and local versions.
    for (const char* f : {"10001", "0", "0"})
        s += std::string(f) + '\x02';
    return s;
}

double ClientRate(CCommunication& comm) {
    std::string strText = RequestText();
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (int i = 0; i < kExchanges; ++i) {
        struCommContext* p = comm.AllocateContext();
        p->nCommand = COMMAND_QUEST_USERINFO;
        p->nMode = COMM_MODE_SYN;
        memcpy(p->szRequest, strText.c_str(), strText.size() + 1);
        p->nRequestLen = static_cast<int>(strText.size()) + 1;
        CSocketThread* pThread = comm.GetIdleSocketThread(3000);
        p->pOwner = pThread;
        if (comm.SendAndRecv(p) <= 0)
            fprintf(stderr, "client exchange failed\n");
        pThread->ReleaseClient();
        comm.FreeContext(p);
    }
    QueryPerformanceCounter(&b);
    return kExchanges / Seconds(a, b);
}

double RawRate(int nPort) {
    std::string strFrame = CTestServer::MakeFrame(COMMAND_QUEST_USERINFO, 1, RequestText() + '\0', true);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char szBuffer[4096];
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (int i = 0; i < kExchanges; ++i) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        send(s, strFrame.data(), static_cast<int>(strFrame.size()), 0);
        int nHave = 0;
        uint32_t nLength = 0;
        while (nHave < 4 || nHave < static_cast<int>(4 + nLength)) {
            int n = recv(s, szBuffer + nHave, sizeof szBuffer - nHave, 0);
            if (n <= 0)
                break;
            nHave += n;
            if (nHave >= 4)
                memcpy(&nLength, szBuffer, 4);
        }
        shutdown(s, SD_BOTH);
        closesocket(s);
    }
    QueryPerformanceCounter(&b);
    return kExchanges / Seconds(a, b);
}

double CatchUpRate(CTestServerData& data, CCommunication& comm, CBenchTables& tables) {
    std::string strSql = "BEGIN; DELETE FROM tDictHealthElementOp;";
    for (int i = 1; i <= kCatchUpRecords; ++i)
        strSql += "INSERT INTO tDictHealthElementOp(recNo,healthElementID,healthElementName,opCode) VALUES(" +
                  std::to_string(i) + ",'el" + std::to_string(i % 50) + "','name','1');";
    strSql += "COMMIT;";
    data.Exec(strSql);
    std::wstring strPluse = L"0\x02";
    for (int n = 2; n <= 21; ++n)
        strPluse += (n == 20 ? std::to_wstring(kCatchUpRecords) : std::wstring(L"0")) + L"\x02";
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    comm.PluseCheckBussProc(strPluse);
    while (tables.m_nDict.load() < kCatchUpRecords)
        Sleep(1);
    QueryPerformanceCounter(&b);
    return kCatchUpRecords / Seconds(a, b);
}

} // namespace

int main() {
    CTestServerData data;
    if (!data.Open(L":memory:", L"Z:" HALVORA_TESTSERVER_FIXTURE_W)) {
        fprintf(stderr, "%s\n", data.LastError().c_str());
        return 1;
    }
    CTestServer server(&data);
    server.SetConcurrent(true);
    if (!server.Start(0))
        return 1;
    CBenchHost host;
    CBenchTables tables;
    CCommunication comm;
    comm.SetHost(&host);
    comm.SetSyncTables(&tables);
    comm.CreateSocketThread(1);
    comm.SetServerAddr(L"127.0.0.1", server.PortText(), 1, 3000);
    comm.SetServerAddrBak(L"127.0.0.1", server.PortText(), 1, 3000);
    comm.m_nLoginRetUserNo = 10001;

    CBenchRounds exchanges;
    int nPort = server.Port();
    exchanges.Run(kExchangeRounds, [nPort] { return RawRate(nPort); }, [&comm] { return ClientRate(comm); });
    exchanges.Print("exchanges", "raw", "client", "per second");
    double nRaw = exchanges.MedianA(), nClient = exchanges.MedianB();
    if (nRaw > 0 && nClient > 0)
        printf("client's own cost per exchange us: %.1f\n", 1e6 / nClient - 1e6 / nRaw);
    printf("catch-up dictionary records per second: %.0f\n", CatchUpRate(data, comm, tables));
    comm.StopSocketThreads(2000);
    server.Stop();
    return 0;
}
