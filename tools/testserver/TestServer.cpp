// The test server's listener and wire handling; see TestServer.h.
#include "tools/testserver/TestServer.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>

namespace {

// The threads that take connections when the server is concurrent.
const int kConcurrentTakers = 4;

const int kReadLimitMs = 5000;
// A length field beyond this is not read at all (the frame rules allow 7 + 2048).
const uint32_t kMaxRequestBody = 65536;
const int kFieldLimit = 4096;
const uint32_t kHeaderAfterLength = 7;
const uint32_t kMaxRequestPayload = 2048;
const char kInvertedFlag = '1';
const char kFieldEnd = '\x02';

// The commands a client may send and how many fields each request carries.
struct struRequestShape {
    int nCommand;
    int nFields;
};
const struRequestShape kRequestShapes[] = {
    {4112, 10}, // heartbeat
    {4128, 8},  // login
    {4129, 6},  // logout
    {4197, 15}, // user-profile upload
    {4208, 3},  // user record
    {4224, 3},  // extended profile
    {4229, 3},  // parameter
    {4241, 32}, // computer-use day record
    {4242, 1},  // the user's element values
    {4245, 28}, // assessment report
    {4352, 4},  // real weather
    {4353, 4},  // weather forecast
    {4354, 4},  // life index
    {4368, 3},  // public messages
    {4369, 3},  // user messages
    {4370, 3},  // user-type messages
    {4371, 3},  // user-group messages
    {4384, 3},  // article navigation
    {4385, 3},  // focus articles
    {4389, 4},  // articles
    {4416, 5},  // function use
    {4417, 14}, // health note
    {4418, 11}, // user action
    {4432, 3},  // element dictionary
    {4434, 3},  // element sources
    {4435, 3},  // source types
    {4436, 10}, // element value
};

// Reads exactly nLen bytes within the time limit.
bool ReadExact(SOCKET hSocket, char* pBuffer, int nLen, int nLimitMs) {
    ULONGLONG nEnd = GetTickCount64() + nLimitMs;
    int nDone = 0;
    while (nDone < nLen) {
        ULONGLONG nNow = GetTickCount64();
        if (nNow >= nEnd)
            return false;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(hSocket, &set);
        timeval tv{static_cast<long>((nEnd - nNow) / 1000), static_cast<long>(((nEnd - nNow) % 1000) * 1000)};
        if (select(0, &set, nullptr, nullptr, &tv) <= 0)
            return false;
        int n = recv(hSocket, pBuffer + nDone, nLen - nDone, 0);
        if (n <= 0)
            return false;
        nDone += n;
    }
    return true;
}

bool SendExact(SOCKET hSocket, const char* pData, int nLen) {
    int nDone = 0;
    while (nDone < nLen) {
        int n = send(hSocket, pData + nDone, nLen - nDone, 0);
        if (n <= 0)
            return false;
        nDone += n;
    }
    return true;
}

std::vector<std::string> SplitFields(const std::string& strPayload) {
    std::vector<std::string> vecFields;
    size_t nStart = 0;
    while (nStart < strPayload.size()) {
        size_t nEnd = strPayload.find('\x02', nStart);
        if (nEnd == std::string::npos)
            nEnd = strPayload.size();
        vecFields.push_back(strPayload.substr(nStart, std::min<size_t>(nEnd - nStart, kFieldLimit)));
        nStart = nEnd + 1;
    }
    return vecFields;
}

} // namespace

CTestServer::CTestServer(CTestServerData* pData) : m_pData(pData) {
    WSADATA data;
    WSAStartup(0x0202, &data);
}

CTestServer::~CTestServer() {
    Stop();
    WSACleanup();
}

bool CTestServer::Start(int nPort) {
    if (m_hThread)
        return true;
    SOCKET hListen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (hListen == INVALID_SOCKET)
        return false;
    // A port another program holds is refused, not shared.
    BOOL bExclusive = TRUE;
    setsockopt(hListen, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&bExclusive),
               sizeof bExclusive);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(hListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(hListen, SOMAXCONN) != 0) {
        closesocket(hListen);
        return false;
    }
    int nLen = sizeof addr;
    getsockname(hListen, reinterpret_cast<sockaddr*>(&addr), &nLen);
    m_nPort = ntohs(addr.sin_port);
    m_hListen = hListen;
    m_bStop = false;
    if (m_bConcurrent) {
        // Every taker wakes for a connection; those that lose it must not
        // block in accept.
        u_long nNonBlocking = 1;
        ioctlsocket(m_hListen, FIONBIO, &nNonBlocking);
    }
    m_hThread = CreateThread(nullptr, 0, &CTestServer::ThreadProc, this, 0, nullptr);
    if (!m_hThread) {
        closesocket(m_hListen);
        m_hListen = INVALID_SOCKET;
        return false;
    }
    for (int i = 1; m_bConcurrent && i < kConcurrentTakers; ++i)
        if (HANDLE hTaker = CreateThread(nullptr, 0, &CTestServer::ThreadProc, this, 0, nullptr))
            m_vecPeerThreads.push_back(hTaker);
    return true;
}

void CTestServer::Stop() {
    if (!m_hThread)
        return;
    m_bStop = true;
    WaitForSingleObject(m_hThread, 10000);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    for (HANDLE hTaker : m_vecPeerThreads) {
        WaitForSingleObject(hTaker, 10000);
        CloseHandle(hTaker);
    }
    m_vecPeerThreads.clear();
    closesocket(m_hListen);
    m_hListen = INVALID_SOCKET;
}

void CTestServer::AddStep(const struServerStep& step) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dequeSteps.push_back(step);
}

void CTestServer::SetStandingStep(const struServerStep& step) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_standing = step;
}

void CTestServer::SetStepMaker(std::function<struServerStep(const struServerRequest&)> fnMaker) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fnMaker = std::move(fnMaker);
}

std::vector<struServerRequest> CTestServer::Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecRequests;
}

size_t CTestServer::RequestCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecRequests.size();
}

void CTestServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecRequests.clear();
}

bool CTestServer::WaitForRequests(size_t nCount, DWORD nLimitMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cvRequests.wait_for(lock, std::chrono::milliseconds(nLimitMs),
                                 [&] { return m_vecRequests.size() >= nCount; });
}

std::string CTestServer::MakeFrame(int nCommand, uint32_t nSequence, const std::string& strPayload,
                                   bool bInvert) {
    std::string strFrame(11, '\0');
    uint32_t nLength = static_cast<uint32_t>(7 + strPayload.size());
    uint16_t nCmd = static_cast<uint16_t>(nCommand);
    memcpy(&strFrame[0], &nLength, 4);
    memcpy(&strFrame[4], &nCmd, 2);
    memcpy(&strFrame[6], &nSequence, 4);
    strFrame[10] = bInvert ? '1' : '0';
    std::string strBody = strPayload;
    if (bInvert)
        for (char& c : strBody)
            c = static_cast<char>(~c);
    return strFrame + strBody;
}

DWORD WINAPI CTestServer::ThreadProc(LPVOID pParam) {
    static_cast<CTestServer*>(pParam)->Run();
    return 0;
}

void CTestServer::Run() {
    while (!m_bStop.load()) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_hListen, &set);
        timeval tv{0, 50000};
        if (select(0, &set, nullptr, nullptr, &tv) <= 0)
            continue;
        SOCKET hClient = accept(m_hListen, nullptr, nullptr);
        if (hClient == INVALID_SOCKET)
            continue;
        u_long nBlocking = 0; // a connection taken from a non-blocking listener is non-blocking too
        ioctlsocket(hClient, FIONBIO, &nBlocking);
        Serve(hClient);
        shutdown(hClient, SD_SEND);
        closesocket(hClient);
    }
}

int CTestServer::RequestFieldCount(int nCommand) {
    for (const struRequestShape& shape : kRequestShapes)
        if (shape.nCommand == nCommand)
            return shape.nFields;
    return -1;
}

std::string CTestServer::CheckRequest(uint32_t nLength, const std::string& strBody) {
    char szText[160];
    if (nLength < kHeaderAfterLength + 1) {
        snprintf(szText, sizeof szText, "length field %u leaves no payload zero byte", nLength);
        return szText;
    }
    if (nLength - kHeaderAfterLength > kMaxRequestPayload) {
        snprintf(szText, sizeof szText, "payload of %u bytes above %u", nLength - kHeaderAfterLength,
                 kMaxRequestPayload);
        return szText;
    }
    if (strBody.size() != nLength)
        return "frame shorter than its length field";
    uint16_t nCommand;
    memcpy(&nCommand, &strBody[0], 2);
    std::string strPayload = strBody.substr(kHeaderAfterLength);
    if (strBody[6] != kInvertedFlag) {
        snprintf(szText, sizeof szText, "flag byte 0x%02X instead of '1'",
                 static_cast<unsigned char>(strBody[6]));
        return szText;
    }
    for (char& c : strPayload)
        c = static_cast<char>(~c);
    size_t nZero = strPayload.find('\0');
    if (nZero != strPayload.size() - 1) {
        snprintf(szText, sizeof szText,
                 nZero == std::string::npos ? "payload not ended by its zero byte"
                                            : "zero byte at %u inside the payload",
                 static_cast<unsigned>(nZero));
        return szText;
    }
    std::string strText = strPayload.substr(0, nZero);
    if (!strText.empty() && strText.back() != kFieldEnd)
        return "last field not ended by 0x02";
    int nExpected = RequestFieldCount(nCommand);
    if (nExpected < 0) {
        snprintf(szText, sizeof szText, "unknown command %u", nCommand);
        return szText;
    }
    int nFields = 0;
    for (char c : strText)
        nFields += c == kFieldEnd ? 1 : 0;
    if (nFields != nExpected) {
        snprintf(szText, sizeof szText, "command %u with %d fields, %d expected", nCommand, nFields,
                 nExpected);
        return szText;
    }
    return "";
}

void CTestServer::AddViolation(const std::string& strViolation, const struServerRequest* pRequest) {
    fprintf(stderr, "test server on port %d refused a request: %s\n", m_nPort, strViolation.c_str());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecViolations.push_back(strViolation);
    if (pRequest)
        m_vecRefused.push_back(*pRequest);
}

std::vector<struServerRequest> CTestServer::RefusedRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecRefused;
}

std::vector<std::string> CTestServer::Violations() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecViolations;
}

size_t CTestServer::ViolationCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecViolations.size();
}

void CTestServer::ClearViolations() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecViolations.clear();
    m_vecRefused.clear();
}

bool CTestServer::ReadRequest(SOCKET hClient, struServerRequest& request) {
    char szHead[11];
    if (!ReadExact(hClient, szHead, 4, kReadLimitMs))
        return false;
    uint32_t nLength;
    memcpy(&nLength, szHead, 4);
    if (nLength < kHeaderAfterLength || nLength > kMaxRequestBody) {
        AddViolation(CheckRequest(nLength, std::string()), nullptr);
        return false;
    }
    std::string strBody(nLength, '\0');
    if (!ReadExact(hClient, &strBody[0], static_cast<int>(nLength), kReadLimitMs))
        return false;
    uint16_t nCommand;
    memcpy(&nCommand, &strBody[0], 2);
    memcpy(&request.nSequence, &strBody[2], 4);
    request.nCommand = nCommand;
    request.cFlag = strBody[6];
    std::string strPayload = strBody.substr(7);
    if (request.cFlag == '1')
        for (char& c : strPayload)
            c = static_cast<char>(~c);
    size_t nZero = strPayload.find('\0');
    if (nZero != std::string::npos)
        strPayload.resize(nZero);
    request.strPayload = strPayload;
    request.vecFields = SplitFields(strPayload);
    std::string strViolation = CheckRequest(nLength, strBody);
    if (!strViolation.empty()) {
        AddViolation(strViolation, &request);
        return false;
    }
    return true;
}

struServerStep CTestServer::TakeStep(const struServerRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecRequests.push_back(request);
    m_cvRequests.notify_all();
    if (m_fnMaker)
        return m_fnMaker(request);
    for (auto it = m_dequeSteps.begin(); it != m_dequeSteps.end(); ++it) {
        if (it->nCommand == 0 || it->nCommand == request.nCommand) {
            struServerStep step = *it;
            m_dequeSteps.erase(it);
            return step;
        }
    }
    return m_standing;
}

bool CTestServer::SleepUnlessStopped(int nMs) {
    ULONGLONG nEnd = GetTickCount64() + nMs;
    while (GetTickCount64() < nEnd) {
        if (m_bStop.load())
            return false;
        Sleep(5);
    }
    return true;
}

void CTestServer::Serve(SOCKET hClient) {
    struServerRequest request;
    if (!ReadRequest(hClient, request))
        return;
    struServerStep step = TakeStep(request);
    Reply(hClient, request, step);
}

void CTestServer::Reply(SOCKET hClient, const struServerRequest& request, const struServerStep& step) {
    if (step.eFault == FAULT_DROP)
        return;
    if (step.eFault == FAULT_DELAY && !SleepUnlessStopped(step.nDelayMs))
        return;
    if (step.eFault == FAULT_RAW) {
        SendExact(hClient, step.strRawFrame.data(), static_cast<int>(step.strRawFrame.size()));
        return;
    }
    if (step.eFault == FAULT_GARBAGE) {
        std::string strJunk(step.nGarbageBytes, '\0');
        for (char& c : strJunk) {
            m_nRandom = m_nRandom * 1103515245u + 12345u;
            c = static_cast<char>(m_nRandom >> 16);
        }
        SendExact(hClient, strJunk.data(), static_cast<int>(strJunk.size()));
        return;
    }
    std::string strText = step.bHasReply
                              ? step.strReply
                              : (m_pData ? m_pData->Answer(request.nCommand, request.vecFields) : "");
    if (step.eFault == FAULT_OVERSIZED)
        strText.assign(5000, 'x');
    std::string strPayload = strText + std::string(1, '\0');
    int nCommand = request.nCommand + (step.eFault == FAULT_WRONG_COMMAND ? 1 : 0);
    uint32_t nSequence = request.nSequence + (step.eFault == FAULT_WRONG_SEQUENCE ? 1 : 0);
    std::string strFrame = MakeFrame(nCommand, nSequence, strPayload, !step.bPlain);
    if (step.eFault == FAULT_SHORT_LENGTH) {
        uint32_t nShort = 3;
        strFrame = std::string(reinterpret_cast<const char*>(&nShort), 4) + strFrame.substr(4, 3);
    }
    if (step.eFault == FAULT_TRUNCATED)
        strFrame.resize(11 + strPayload.size() / 2);
    int nPieces = step.eFault == FAULT_SPLIT && step.nPieces > 1 ? step.nPieces : 1;
    size_t nChunk = (strFrame.size() + nPieces - 1) / nPieces;
    for (size_t nDone = 0; nDone < strFrame.size(); nDone += nChunk) {
        if (nDone > 0 && !SleepUnlessStopped(10))
            return;
        size_t nSize = std::min(nChunk, strFrame.size() - nDone);
        if (!SendExact(hClient, strFrame.data() + nDone, static_cast<int>(nSize)))
            return;
    }
}
