// CTestServer: the project's own server for the client's wire protocol,
// on loopback. Each connection carries one request frame and gets one reply
// frame, like the real peer. Replies come from CTestServerData unless a
// test scripts them.
//
// For tests it runs in-process (two instances make the primary and the
// backup) and can be scripted: a queue of steps, each for one request (of a
// given command or any), giving the reply text and a fault: drop the
// connection, delay, a truncated, oversized or short-length frame, a reply
// split over several sends, a wrong sequence or command, garbage, or a raw
// frame of the test's own. Stop() refuses every connection (nothing
// listens) until Start() again on the same port.
//
// Strict like the real peer: every request is checked against the frame
// rules (length = 7 + payload, flag '1', payload at most 2048 bytes and
// ended by its one zero byte, every field ended by 0x02) and against its
// command's field count. A request that breaks a rule is logged, counted
// and refused by closing the connection without a reply; tests that send
// such requests on purpose say how many they expect, every other test ends
// with the count at 0.
//
// Threading: one listening thread accepts and serves connections one after
// another. m_mutex guards the script, the request log and the violations.
#pragma once

#include "tools/testserver/TestServerData.h"

#include <windows.h>
#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum eServerFault {
    FAULT_NONE,
    FAULT_DROP,         // close without a reply
    FAULT_DELAY,        // reply after nDelayMs
    FAULT_TRUNCATED,    // header announces the whole body; half of it is sent
    FAULT_OVERSIZED,    // a frame of more than 4096 bytes
    FAULT_SHORT_LENGTH, // a length field below 7
    FAULT_SPLIT,        // the reply in nPieces sends
    FAULT_WRONG_SEQUENCE,
    FAULT_WRONG_COMMAND,
    FAULT_GARBAGE, // nGarbageBytes random bytes
    FAULT_RAW,     // strRawFrame as it stands
};

struct struServerStep {
    int nCommand = 0; // 0: the next request whatever its command
    eServerFault eFault = FAULT_NONE;
    bool bHasReply = false;
    std::string strReply; // narrow reply text (fields ended by 0x02)
    bool bPlain = false;  // send the payload without inverting it
    int nDelayMs = 0;
    int nPieces = 1;
    int nGarbageBytes = 64;
    std::string strRawFrame;
};

struct struServerRequest {
    int nCommand = 0;
    uint32_t nSequence = 0;
    char cFlag = 0;
    std::string strPayload;             // decoded, without the closing zero byte
    std::vector<std::string> vecFields; // split at 0x02
};

class CTestServer {
public:
    explicit CTestServer(CTestServerData* pData);
    ~CTestServer();
    CTestServer(const CTestServer&) = delete;
    CTestServer& operator=(const CTestServer&) = delete;

    // Listens on 127.0.0.1:nPort (0: a free port). False when it cannot.
    bool Start(int nPort = 0);
    void Stop();
    int Port() const { return m_nPort; }
    std::wstring PortText() const { return std::to_wstring(m_nPort); }

    // Before Start: on, several threads take connections from the one
    // listening socket, as a real server answers many clients at once (a
    // benchmark's peer, whose own turnaround must not pace its client). Off
    // (the default): one connection after another, so that queued steps
    // meet requests in their order.
    void SetConcurrent(bool bConcurrent) { m_bConcurrent = bConcurrent; }

    void AddStep(const struServerStep& step);
    // Used for every request no step is queued for (FAULT_NONE: the data's
    // answer).
    void SetStandingStep(const struServerStep& step);
    // Decides the step of every request itself (fuzzing); nullptr removes it.
    void SetStepMaker(std::function<struServerStep(const struServerRequest&)> fnMaker);

    std::vector<struServerRequest> Requests();
    size_t RequestCount();
    void ClearRequests();
    // Waits until at least nCount requests arrived; false after nLimitMs.
    bool WaitForRequests(size_t nCount, DWORD nLimitMs);

    // The requests refused for breaking a rule, one line each (rule, command).
    std::vector<std::string> Violations();
    size_t ViolationCount();
    // The refused requests whose frame could be read, decoded like Requests().
    std::vector<struServerRequest> RefusedRequests();
    void ClearViolations();

    // The rule a request's frame body (command, sequence, flag, payload; the
    // length field already taken off) breaks, "" when it keeps them all.
    static std::string CheckRequest(uint32_t nLength, const std::string& strBody);
    // The number of fields a request of nCommand carries; -1 for a command
    // the server does not know.
    static int RequestFieldCount(int nCommand);

    // Builds a frame: length, command, sequence, flag and payload (inverted
    // when the flag is '1'). Also used by tests for their raw frames.
    static std::string MakeFrame(int nCommand, uint32_t nSequence, const std::string& strPayload,
                                 bool bInvert);

private:
    static DWORD WINAPI ThreadProc(LPVOID pParam);
    void Run();
    void Serve(SOCKET hClient);
    bool ReadRequest(SOCKET hClient, struServerRequest& request);
    void AddViolation(const std::string& strViolation, const struServerRequest* pRequest);
    struServerStep TakeStep(const struServerRequest& request);
    void Reply(SOCKET hClient, const struServerRequest& request, const struServerStep& step);
    bool SleepUnlessStopped(int nMs);

    CTestServerData* m_pData;
    SOCKET m_hListen = INVALID_SOCKET;
    HANDLE m_hThread = nullptr;
    std::vector<HANDLE> m_vecPeerThreads; // the other takers when concurrent
    bool m_bConcurrent = false;
    std::atomic<bool> m_bStop{false};
    int m_nPort = 0;
    uint32_t m_nRandom = 12345;

    std::mutex m_mutex;
    std::condition_variable m_cvRequests;
    std::deque<struServerStep> m_dequeSteps;
    struServerStep m_standing;
    std::function<struServerStep(const struServerRequest&)> m_fnMaker;
    std::vector<struServerRequest> m_vecRequests;
    std::vector<std::string> m_vecViolations;
    std::vector<struServerRequest> m_vecRefused;
};
