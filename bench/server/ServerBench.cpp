// Server-link benchmarks against the test server on loopback:
// - synchronous exchanges per second through the client (pick the idle
//   send-queue thread, frame, connect, send, receive whole, close, check),
//   against a raw Winsock exchange doing the same work per exchange
//   (RawExchange): the same request bytes, a fresh connection each time,
//   the reply read whole with its waits bounded by the same time-out, the
//   same framing checks;
// - a catch-up: the server holds 10,000 newer dictionary records and the
//   dispatcher asks for and hands over one after another.
// The peer serves connections on several threads, so that its own
// turnaround does not pace either side. The two exchange sides alternate
// over many short rounds (BenchRounds.h); prints each side's median rate
// with its spread, the ratio, the client's own cost per exchange (its time
// less the raw exchange's) in microseconds, and each side's failed
// exchanges (a side that failed measured something else). Prints
// "name: value" lines.
#include "bench/common/BenchRounds.h"
#include "server/Communication.h"
#include "server/SocketThread.h"
#include "tools/testserver/TestServer.h"

#include <ws2tcpip.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// Short rounds (a fraction of a second), many of them: a loaded machine's
// slow and quick spells then fall on both sides alike.
const int kExchanges = 50;
const int kExchangeRounds = 101;
const int kTimeoutMs = 3000;
const int kCatchUpRecords = 10000;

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

double ClientRate(CCommunication& comm, int& nFailed) {
    std::string strText = RequestText();
    LARGE_INTEGER a = BenchNow();
    for (int i = 0; i < kExchanges; ++i) {
        struCommContext* p = comm.AllocateContext();
        p->nCommand = COMMAND_QUEST_USERINFO;
        p->nMode = COMM_MODE_SYN;
        memcpy(p->szRequest, strText.c_str(), strText.size() + 1);
        p->nRequestLen = static_cast<int>(strText.size()) + 1;
        CSocketThread* pThread = comm.GetIdleSocketThread(kTimeoutMs);
        p->pOwner = pThread;
        if (comm.SendAndRecv(p) <= 0)
            ++nFailed;
        pThread->ReleaseClient();
        comm.FreeContext(p);
    }
    return kExchanges / BenchSeconds(a, BenchNow());
}

// Waits at most the time-out for the socket to be readable (bRead) or
// writable: > 0 ready, 0 time-out, < 0 error (a refused connect included).
int WaitReady(SOCKET s, bool bRead) {
    fd_set set, except;
    FD_ZERO(&set);
    FD_SET(s, &set);
    FD_ZERO(&except);
    FD_SET(s, &except);
    timeval tv{kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000};
    int n = select(0, bRead ? &set : nullptr, bRead ? nullptr : &set, &except, &tv);
    return n > 0 && FD_ISSET(s, &except) ? -1 : n;
}

// The whole reply frame into pFrame (room for a whole frame), each
// read after a wait bounded by the time-out; the bytes received.
int ReadReply(SOCKET s, char* pFrame) {
    int nHave = 0;
    uint32_t nLength = 0;
    while (nHave < 4 || nHave < static_cast<int>(4 + nLength)) {
        if (WaitReady(s, true) <= 0)
            break;
        int n = recv(s, pFrame + nHave, COMM_MAX_FRAME - nHave, 0);
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (n <= 0)
            break;
        nHave += n;
        if (nHave >= 4)
            memcpy(&nLength, pFrame, 4);
        if (nHave == COMM_MAX_FRAME)
            break;
    }
    return nHave;
}

// One exchange with nothing but Winsock, doing what the client must do for
// one: frame the request (header, a new sequence number, the payload
// inverted), a fresh connection, the whole frame out, the reply read whole,
// the connection shut down and closed, the reply's length, command and
// sequence checked and its payload inverted back. Like the client's, every
// wait is bounded by the time-out, the connect's too (a dead server must
// not hold a login for the system's 21 s): the socket is non-blocking and
// select waits. True when the reply passed.
bool RawExchange(const sockaddr_in& addr, uint32_t nSequence, const std::string& strText) {
    int nRequestLen = static_cast<int>(strText.size()) + 1;
    char szFrame[COMM_HEAD_LEN + COMM_MAX_REQUEST];
    struCommHead sent;
    sent.nLength = COMM_HEAD_MIN_LENGTH + nRequestLen;
    sent.nCommand = COMMAND_QUEST_USERINFO;
    sent.nSequence = nSequence;
    sent.cFlag = COMM_FLAG_INVERTED;
    PutCommHead(szFrame, sent);
    InvertBytes(strText.c_str(), nRequestLen, szFrame + COMM_HEAD_LEN);
    int nFrameLen = COMM_HEAD_LEN + nRequestLen;

    char szReply[COMM_MAX_FRAME + 1];
    int nHave = 0;
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    u_long nNonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nNonBlocking);
    bool bConnected = connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ||
                      (WSAGetLastError() == WSAEWOULDBLOCK && WaitReady(s, false) > 0);
    // A frame this small always goes out at once on a fresh connection.
    if (bConnected && send(s, szFrame, nFrameLen, 0) == nFrameLen)
        nHave = ReadReply(s, szReply);
    shutdown(s, SD_BOTH);
    closesocket(s);

    struCommHead reply = GetCommHead(szReply);
    if (nHave < COMM_HEAD_LEN || static_cast<int64_t>(reply.nLength) + 4 != nHave ||
        reply.nCommand != sent.nCommand || reply.nSequence != sent.nSequence)
        return false;
    if (szReply[10] == COMM_FLAG_INVERTED)
        InvertBytes(szReply + COMM_HEAD_LEN, nHave - COMM_HEAD_LEN, szReply + COMM_HEAD_LEN);
    szReply[nHave] = '\0';
    return true;
}

double RawRate(int nPort, int& nFailed) {
    std::string strText = RequestText();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    static uint32_t s_nSequence = GetTickCount();
    LARGE_INTEGER a = BenchNow();
    for (int i = 0; i < kExchanges; ++i)
        if (!RawExchange(addr, ++s_nSequence, strText))
            ++nFailed;
    return kExchanges / BenchSeconds(a, BenchNow());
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
    LARGE_INTEGER a = BenchNow();
    comm.PluseCheckBussProc(strPluse);
    while (tables.m_nDict.load() < kCatchUpRecords)
        Sleep(1);
    return kCatchUpRecords / BenchSeconds(a, BenchNow());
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
    comm.SetServerAddr(L"127.0.0.1", server.PortText(), 1, kTimeoutMs);
    comm.SetServerAddrBak(L"127.0.0.1", server.PortText(), 1, kTimeoutMs);
    comm.m_nLoginRetUserNo = 10001;

    CBenchRounds exchanges;
    int nPort = server.Port();
    int nRawFailed = 0, nClientFailed = 0;
    exchanges.Run(
        kExchangeRounds, [&] { return RawRate(nPort, nRawFailed); },
        [&] { return ClientRate(comm, nClientFailed); });
    exchanges.Print("exchanges", "raw", "client", "per second");
    double nRaw = exchanges.MedianA(), nClient = exchanges.MedianB();
    if (nRaw > 0 && nClient > 0)
        printf("client's own cost per exchange us: %.1f\n", 1e6 / nClient - 1e6 / nRaw);
    // A side whose exchanges failed measured something else than exchanges.
    printf("failed exchanges raw: %d\nfailed exchanges client: %d\nrequests the server refused: %zu\n",
           nRawFailed, nClientFailed, server.ViolationCount());
    printf("catch-up dictionary records per second: %.0f\n", CatchUpRate(data, comm, tables));
    comm.StopSocketThreads(2000);
    server.Stop();
    return 0;
}
