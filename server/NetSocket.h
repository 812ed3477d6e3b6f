// CNetSocket: a thin layer over Windows Sockets for one socket handle.
// Results follow the Windows Sockets conventions; on failure the thread's
// last error holds the socket error. Send and Recv take a time-out in
// milliseconds (-1 waits without limit) and answer 0 when it passed.
//
// Every socket it opens is non-blocking, and a call waits (select) only
// where it has to: a send goes out at once and waits only when the system
// has no room for it, a receive waits for data first because a reply is
// hardly ever there yet. Each system call is a round trip to the
// wineserver under Wine, so an exchange costs no call it does not need.
//
// The handle is swapped out atomically by Close, so a Close from another
// thread never closes a handle twice.
#pragma once

#include "server/SockAddr.h"

#include <atomic>
#include <string>

class CNetSocket {
public:
    CNetSocket() = default;
    ~CNetSocket() { Close(); }
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    static bool Startup(WORD wVersion);
    static void Cleanup();

    bool IsOpen() const { return m_hSocket.load() != INVALID_SOCKET; }
    void Close();

    // Stream connect to host:port, waiting at most nTimeoutMs (-1: without
    // limit). Fails with ERROR_ACCESS_DENIED while open.
    bool Connect(const std::wstring& strLocal, const std::wstring& strHost, const std::wstring& strPort,
                 int nFamily, int nType, int nTimeoutMs = -1);
    // A datagram (or listening stream) socket bound to a local address.
    // Flags: 4 reuse the address, 0x20 broadcast (IPv4 datagram only).
    bool Bind(const std::wstring& strLocal, const std::wstring& strPort, int nFamily, int nType, int nFlags);

    // Bytes sent, 0 on time-out, -1 on error.
    int Send(const char* pData, int nLen, const CSockAddr* pTo, int nTimeoutMs);
    // Every byte or a failure: loops until nLen bytes went out, the time-out
    // (for the whole block) passed (0) or an error (-1).
    int SendAll(const char* pData, int nLen, int nTimeoutMs);
    // Bytes received (what had arrived, at most nSize), 0 on time-out, -1
    // on error or when the peer closed (error 10054).
    int Recv(char* pBuffer, int nSize, CSockAddr* pFrom, int nTimeoutMs);

    // Fills holder with the first address of host:port (empty host: this
    // computer's name; empty port: "0"). The holder stays unset on failure.
    static void Resolve(const std::wstring& strHost, const std::wstring& strPort, int nFamily,
                        CSockAddr& holder);
    static bool GetLocalHostName(wchar_t* pBuffer, int nCapacity);

    // Time left of a time-out that started at nStart (the clock's tick), 0
    // once it passed; -1 stays "no limit".
    static int RemainingMs(int nTimeoutMs, uint64_t nStart);

    SOCKET Handle() const { return m_hSocket.load(); }
    // Takes over an accepted socket (the test server's side).
    void Attach(SOCKET hSocket);

private:
    // Waits until the socket is readable (bRead) or writable; >0 ready,
    // 0 time-out, <0 error.
    int WaitReady(bool bRead, int nTimeoutMs);

    std::atomic<SOCKET> m_hSocket{INVALID_SOCKET};
};
