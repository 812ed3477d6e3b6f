// Windows Sockets wrapper; see NetSocket.h.
#include "server/NetSocket.h"

#include "core/Clock.h"

#include <vector>

namespace {

std::string ToUtf8(const std::wstring& strText) {
    if (strText.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0 || n > 260)
        return std::string();
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(n - 1);
    return out;
}

bool SetNonBlocking(SOCKET hSocket) {
    u_long nNonBlocking = 1;
    return ioctlsocket(hSocket, FIONBIO, &nNonBlocking) == 0;
}

void CloseHandleOf(SOCKET hSocket) {
    shutdown(hSocket, SD_BOTH);
    closesocket(hSocket);
}

} // namespace

bool CNetSocket::Startup(WORD wVersion) {
    WSADATA data;
    return WSAStartup(wVersion, &data) == 0;
}

void CNetSocket::Cleanup() {
    WSACleanup();
}

int CNetSocket::RemainingMs(int nTimeoutMs, uint64_t nStart) {
    if (nTimeoutMs < 0)
        return -1;
    uint64_t nSpent = GetClock()->Tick64() - nStart;
    return nSpent >= static_cast<uint64_t>(nTimeoutMs) ? 0 : nTimeoutMs - static_cast<int>(nSpent);
}

void CNetSocket::Close() {
    SOCKET hOld = m_hSocket.exchange(INVALID_SOCKET);
    if (hOld != INVALID_SOCKET)
        CloseHandleOf(hOld);
}

void CNetSocket::Attach(SOCKET hSocket) {
    Close();
    m_hSocket = hSocket;
}

int CNetSocket::WaitReady(bool bRead, int nTimeoutMs) {
    SOCKET hSocket = m_hSocket.load();
    fd_set set;
    FD_ZERO(&set);
    FD_SET(hSocket, &set);
    fd_set except;
    FD_ZERO(&except);
    FD_SET(hSocket, &except);
    timeval tv;
    tv.tv_sec = nTimeoutMs / 1000;
    tv.tv_usec = (nTimeoutMs % 1000) * 1000;
    int n =
        select(0, bRead ? &set : nullptr, bRead ? nullptr : &set, &except, nTimeoutMs < 0 ? nullptr : &tv);
    if (n > 0 && FD_ISSET(hSocket, &except)) {
        int nError = 0;
        int nLen = sizeof nError;
        getsockopt(hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nError), &nLen);
        WSASetLastError(nError ? nError : WSAECONNREFUSED);
        return -1;
    }
    return n;
}

bool CNetSocket::Connect(const std::wstring&, const std::wstring& strHost, const std::wstring& strPort,
                         int nFamily, int nType, int nTimeoutMs) {
    if (IsOpen()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    CSockAddr server;
    Resolve(strHost, strPort, nFamily, server);
    if (server.IsUnset()) {
        if (WSAGetLastError() == 0)
            WSASetLastError(WSAHOST_NOT_FOUND);
        return false;
    }
    SOCKET hSocket = socket(nFamily, nType, 0);
    if (hSocket == INVALID_SOCKET)
        return false;
    m_hSocket = hSocket;
    // A dead host costs at most the time-out: the connect only starts here
    // and its end is waited for like any other readiness.
    bool bOk = SetNonBlocking(hSocket) && connect(hSocket, server.Get(), server.Length()) == 0;
    if (!bOk && WSAGetLastError() == WSAEWOULDBLOCK)
        bOk = WaitReady(false, nTimeoutMs) > 0;
    if (bOk)
        return true;
    int nError = WSAGetLastError();
    Close();
    WSASetLastError(nError ? nError : WSAETIMEDOUT);
    return false;
}

bool CNetSocket::Bind(const std::wstring& strLocal, const std::wstring& strPort, int nFamily, int nType,
                      int nFlags) {
    if (IsOpen()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    SOCKET hSocket = socket(nFamily, nType, 0);
    if (hSocket == INVALID_SOCKET)
        return false;
    BOOL bOn = TRUE;
    const char* pOn = reinterpret_cast<const char*>(&bOn);
    bool bOk = true;
    if (nFlags & 4)
        bOk = setsockopt(hSocket, SOL_SOCKET, SO_REUSEADDR, pOn, sizeof bOn) == 0;
    if (bOk && (nFlags & 0x20) && nType == SOCK_DGRAM && nFamily == AF_INET)
        bOk = setsockopt(hSocket, SOL_SOCKET, SO_BROADCAST, pOn, sizeof bOn) == 0;
    CSockAddr local;
    if (bOk) {
        Resolve(strLocal, strPort, nFamily, local);
        bOk = !local.IsUnset() && bind(hSocket, local.Get(), local.Length()) == 0;
    }
    if (bOk && nType == SOCK_STREAM)
        bOk = listen(hSocket, SOMAXCONN) == 0;
    if (bOk)
        bOk = SetNonBlocking(hSocket);
    if (!bOk) {
        int nError = WSAGetLastError();
        CloseHandleOf(hSocket);
        WSASetLastError(nError);
        return false;
    }
    m_hSocket = hSocket;
    return true;
}

int CNetSocket::Send(const char* pData, int nLen, const CSockAddr* pTo, int nTimeoutMs) {
    uint64_t nStart = GetClock()->Tick64();
    for (;;) {
        int n = pTo ? sendto(m_hSocket.load(), pData, nLen, 0, pTo->Get(), CSockAddr::kSize)
                    : send(m_hSocket.load(), pData, nLen, 0);
        if (n >= 0)
            return n;
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return -1;
        int nReady = WaitReady(false, RemainingMs(nTimeoutMs, nStart));
        if (nReady <= 0)
            return nReady < 0 ? -1 : 0;
    }
}

int CNetSocket::SendAll(const char* pData, int nLen, int nTimeoutMs) {
    uint64_t nStart = GetClock()->Tick64();
    int nDone = 0;
    while (nDone < nLen) {
        int n = Send(pData + nDone, nLen - nDone, nullptr, RemainingMs(nTimeoutMs, nStart));
        if (n <= 0)
            return n;
        nDone += n;
    }
    return nDone;
}

int CNetSocket::Recv(char* pBuffer, int nSize, CSockAddr* pFrom, int nTimeoutMs) {
    uint64_t nStart = GetClock()->Tick64();
    for (;;) {
        int nReady = WaitReady(true, RemainingMs(nTimeoutMs, nStart));
        if (nReady <= 0)
            return nReady < 0 ? -1 : 0;
        int nFromLen = CSockAddr::kSize;
        int n = pFrom ? recvfrom(m_hSocket.load(), pBuffer, nSize, 0, pFrom->Get(), &nFromLen)
                      : recv(m_hSocket.load(), pBuffer, nSize, 0);
        if (n == 0) {
            WSASetLastError(WSAECONNRESET);
            return -1;
        }
        if (n > 0)
            return n;
        // Readiness that another reader took, or a datagram dropped on the
        // way in: wait again for what is left of the time-out.
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return -1;
    }
}

void CNetSocket::Resolve(const std::wstring& strHost, const std::wstring& strPort, int nFamily,
                         CSockAddr& holder) {
    holder.Clear();
    std::wstring strName = strHost;
    if (strName.empty()) {
        wchar_t szLocal[261];
        if (!GetLocalHostName(szLocal, 261))
            return;
        strName = szLocal;
    }
    std::string strNode = ToUtf8(strName);
    std::string strService = strPort.empty() ? std::string("0") : ToUtf8(strPort);
    if (strNode.empty() || strService.empty())
        return;
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = nFamily;
    addrinfo* pList = nullptr;
    if (getaddrinfo(strNode.c_str(), strService.c_str(), &hints, &pList) != 0 || !pList)
        return;
    if (pList->ai_addr && pList->ai_addrlen <= static_cast<size_t>(CSockAddr::kSize))
        memcpy(holder.Get(), pList->ai_addr, pList->ai_addrlen);
    freeaddrinfo(pList);
}

bool CNetSocket::GetLocalHostName(wchar_t* pBuffer, int nCapacity) {
    if (!pBuffer || nCapacity <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    char szName[261] = {0};
    if (gethostname(szName, 260) != 0)
        return false;
    std::string strName = szName;
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* pList = nullptr;
    if (getaddrinfo(szName, nullptr, &hints, &pList) == 0 && pList) {
        if (pList->ai_canonname && pList->ai_canonname[0])
            strName = pList->ai_canonname;
        freeaddrinfo(pList);
    }
    int n = MultiByteToWideChar(CP_UTF8, 0, strName.c_str(), -1, nullptr, 0);
    if (n <= 0 || n > nCapacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    MultiByteToWideChar(CP_UTF8, 0, strName.c_str(), -1, pBuffer, nCapacity);
    return true;
}
