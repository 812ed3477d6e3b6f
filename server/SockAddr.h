// CSockAddr: room for any socket address (128 bytes) and the length the
// system calls take for it. An IPv4 address uses 16 bytes; a holder counts
// as unset while the bytes that matter are all zero, which is how a failed
// resolve shows.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

class CSockAddr {
public:
    CSockAddr() { Clear(); }
    void Clear() { memset(&m_storage, 0, sizeof m_storage); }

    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&m_storage); }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_storage); }
    int Family() const { return m_storage.ss_family; }
    int Length() const { return Family() == AF_INET ? static_cast<int>(sizeof(sockaddr_in)) : kSize; }

    bool IsUnset() const {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&m_storage);
        int n = Family() == AF_INET ? 8 : kSize;
        for (int i = 0; i < n; ++i)
            if (p[i])
                return false;
        return true;
    }

    enum { kSize = 128 };

private:
    sockaddr_storage m_storage;
};
