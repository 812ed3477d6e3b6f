// SocketClientImpl: carries one request to the server and brings back one
// reply over a fresh connection per exchange, with a primary and a backup
// server. It knows nothing of the content: it sends a framed block, reads a
// reply that starts with a 4-byte little-endian length and closes.
//
// Three server records: current, primary, backup. When an exchange with the
// current server reaches no one, the other server is tried once and becomes
// current when it answers. Every exchange uses the primary record's family,
// type and time-out, whichever server it addresses.
//
// One client belongs to one send-queue thread; no two exchanges ever run on
// one client at the same time (the thread's busy protocol sees to that), so
// the class takes no lock.
#pragma once

#include "core/Clock.h"
#include "core/CxLog.h"
#include "server/NetSocket.h"

#include <cstring>
#include <string>

// One server the link can reach: its address, time limit and socket kind.
struct struServerAddress {
    std::wstring strHost;
    std::wstring strPort;
    int nTimeoutMs = 0;
    int nFamily = 0;
    int nType = 0;
};

template <int nBufferSize> class SocketClientImpl {
public:
    SocketClientImpl() {
        m_primary.nTimeoutMs = 30000;
        m_primary.nFamily = AF_INET;
        m_primary.nType = SOCK_STREAM;
    }

    void SetServerAddr(const std::wstring& strHost, const std::wstring& strPort) {
        m_primary.strHost = m_current.strHost = strHost;
        m_primary.strPort = m_current.strPort = strPort;
    }
    void SetSocketType(int nType) { m_primary.nType = m_current.nType = nType; }
    void SetTimeOut(int nMs) { m_primary.nTimeoutMs = m_current.nTimeoutMs = nMs; }
    void SetServerAddrBak(const std::wstring& strHost, const std::wstring& strPort) {
        m_backup.strHost = strHost;
        m_backup.strPort = strPort;
    }
    void SetSocketTypeBak(int nType) { m_backup.nType = nType; }
    void SetTimeOutBak(int nMs) { m_backup.nTimeoutMs = nMs; }

    // One exchange with the current server, falling back to the other one.
    // Answers the reply count (> 0: the server was reached).
    int SendMsgWithBak(const char* pData, int nLen) {
        int nRet = SendMsg(m_current.strHost, m_current.strPort, pData, nLen);
        if (nRet > 0)
            return nRet;
        bool bOnPrimary = m_current.strHost == m_primary.strHost && m_current.strPort == m_primary.strPort;
        const struServerAddress& other = bOnPrimary ? m_backup : m_primary;
        std::wstring strHost = other.strHost, strPort = other.strPort;
        nRet = SendMsg(strHost, strPort, pData, nLen);
        if (nRet > 0) {
            m_current.strHost = strHost;
            m_current.strPort = strPort;
        }
        return nRet;
    }

    // One exchange with the given server. Answers the reply count: 4 + L for
    // a whole frame, fewer when it came short or late (the framing check
    // rejects it), 0 when nothing came within the time-out, negative when
    // the server was not reached. A frame announcing more than the buffer
    // holds is not read past the buffer; its count is still 4 + L so that
    // the framing check reports and drops it as oversized.
    int SendMsg(const std::wstring& strHost, const std::wstring& strPort, const char* pData, int nLen) {
        m_nRecvLen = -1;
        int nRet = StartClient(L"", strHost, strPort, m_primary.nFamily, m_primary.nType, 0);
        if (nRet < 0) {
            HLOG(LOG_LEVEL_ERROR, L"StartClient fail!!!");
            return nRet;
        }
        int nTimeout = m_primary.nTimeoutMs;
        int nSent;
        if (m_primary.nType == SOCK_STREAM) {
            nSent = m_socket.SendAll(pData, nLen, nTimeout);
        } else {
            CSockAddr target;
            CNetSocket::Resolve(strHost, strPort, m_primary.nFamily, target);
            nSent = m_socket.Send(pData, nLen, &target, nTimeout);
        }
        if (nSent == nLen)
            ReceiveReply(nTimeout);
        int nError = WSAGetLastError();
        m_socket.Close();
        if (nSent < 0 || m_nRecvLen < 0)
            SetLastError(nError);
        return m_nRecvLen;
    }

    // Opens the socket for one exchange: 0, -1 when one is open, -2 failure.
    int StartClient(const std::wstring& strLocal, const std::wstring& strHost, const std::wstring& strPort,
                    int nFamily, int nType, int nFlags) {
        if (m_socket.IsOpen())
            return -1;
        bool bOk = nType == SOCK_STREAM
                       ? m_socket.Connect(strLocal, strHost, strPort, nFamily, nType, m_primary.nTimeoutMs)
                       : m_socket.Bind(strLocal, L"0", nFamily, nType, nFlags);
        return bOk ? 0 : -2;
    }

    const char* GetRecvBuffer() const { return m_szRecv; }
    int GetRecvLen() const { return m_nRecvLen; }
    const struServerAddress& Current() const { return m_current; }

private:
    // The frame as it arrives, in as few reads as it came in (a reply
    // written at once is one read): the 4-byte length, then the body, the
    // whole frame within the one time-out. Nothing past the frame counts,
    // so bytes the server sent after it change nothing.
    void ReceiveReply(int nTimeoutMs) {
        memset(m_szRecv, 0, sizeof m_szRecv);
        uint64_t nStart = GetClock()->Tick64();
        int nHave = 0;
        uint64_t nFrame = 4; // the length field until it is in, then 4 + L
        while (static_cast<uint64_t>(nHave) < (nFrame < nBufferSize ? nFrame : nBufferSize)) {
            // After the time-out, what already arrived is still taken.
            int n = m_socket.Recv(m_szRecv + nHave, nBufferSize - nHave, nullptr,
                                  CNetSocket::RemainingMs(nTimeoutMs, nStart));
            if (n <= 0) {
                if (nHave == 0)
                    m_nRecvLen = n;
                break;
            }
            nHave += n;
            if (nHave >= 4) {
                uint32_t nBody;
                memcpy(&nBody, m_szRecv, 4);
                nFrame = 4 + static_cast<uint64_t>(nBody);
            }
        }
        if (nHave == 0)
            return;
        if (static_cast<uint64_t>(nHave) > nFrame) {
            memset(m_szRecv + nFrame, 0, nHave - static_cast<size_t>(nFrame));
            nHave = static_cast<int>(nFrame);
        }
        m_nRecvLen = nHave;
        // A frame announcing more than the buffer holds keeps its announced
        // count once the buffer is full, so that the framing check drops it
        // as oversized.
        if (nFrame > nBufferSize && nHave == nBufferSize)
            m_nRecvLen = nFrame > 0x7FFFFFF0u ? 0x7FFFFFF0 : static_cast<int>(nFrame);
    }

    struServerAddress m_current;
    struServerAddress m_primary;
    struServerAddress m_backup;
    char m_szRecv[nBufferSize];
    int m_nRecvLen = -1;
    CNetSocket m_socket;
};
