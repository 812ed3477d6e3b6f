// The content decoder and encoder; see PellixScript.h.
//
// Trailer bytes, counted from the trailer's start (the file's length - 16):
// 1 the selector, 2 the version, 9 and 10 the markers; the others are 0.
#include "core/PellixScript.h"

namespace {

const unsigned char kVersion = 1;
const unsigned char kMarker1 = 0xB7;
const unsigned char kMarker2 = 0x4D;
const int kSelectorAt = 1, kVersionAt = 2, kMarker1At = 9, kMarker2At = 10;

// The table: fixed bytes from a 32-bit xorshift generator, one seed per row.
struct struPellixTable {
    unsigned char rows[PELLIX_ROW_COUNT][PELLIX_ROW_LEN];

    constexpr struPellixTable() : rows() {
        for (int r = 0; r < PELLIX_ROW_COUNT; ++r) {
            unsigned int x = 0x9E3779B9u * static_cast<unsigned int>(r + 1);
            for (int i = 0; i < PELLIX_ROW_LEN; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                rows[r][i] = static_cast<unsigned char>(x >> 24);
            }
        }
    }
};

constexpr struPellixTable kTable;

} // namespace

int PellixScriptDecode(const unsigned char* pBuffer, int nLength, unsigned char* pOut) {
    if (!pBuffer || nLength < PELLIX_MIN_ENCODED_LEN)
        return -1;
    const unsigned char* pTrailer = pBuffer + nLength - PELLIX_TRAILER_LEN;
    if (pTrailer[kMarker1At] != kMarker1 || pTrailer[kMarker2At] != kMarker2)
        return -2;
    if (pTrailer[kVersionAt] != kVersion)
        return -3;
    int nSelector = pTrailer[kSelectorAt];
    if (nSelector >= PELLIX_ROW_COUNT)
        return -4;
    int nBody = nLength - PELLIX_TRAILER_LEN;
    // Decode from the reversed body straight into the caller's buffer.
    for (int i = 0; i < nBody; ++i)
        pOut[nBody - 1 - i] = pBuffer[i] ^ kTable.rows[nSelector][i % PELLIX_ROW_LEN];
    return nBody;
}

int PellixScriptEncode(const unsigned char* pBuffer, int nLength, int nSelector, unsigned char* pOut) {
    if (!pBuffer || nLength < PELLIX_MIN_ENCODED_LEN - PELLIX_TRAILER_LEN)
        return -1;
    if (nSelector < 0 || nSelector >= PELLIX_ROW_COUNT)
        return -1;
    // Body byte i is the content's byte n - 1 - i combined with row entry i.
    for (int i = 0; i < nLength; ++i)
        pOut[i] = pBuffer[nLength - 1 - i] ^ kTable.rows[nSelector][i % PELLIX_ROW_LEN];
    unsigned char* pTrailer = pOut + nLength;
    for (int i = 0; i < PELLIX_TRAILER_LEN; ++i)
        pTrailer[i] = 0;
    pTrailer[kSelectorAt] = static_cast<unsigned char>(nSelector);
    pTrailer[kVersionAt] = kVersion;
    pTrailer[kMarker1At] = kMarker1;
    pTrailer[kMarker2At] = kMarker2;
    return nLength + PELLIX_TRAILER_LEN;
}

int PellixScriptSelector(const unsigned char* pBuffer, int nLength) {
    unsigned int nSum = 0;
    for (int i = 0; i < nLength; ++i)
        nSum = nSum * 31 + pBuffer[i];
    return static_cast<int>(nSum % PELLIX_ROW_COUNT);
}
