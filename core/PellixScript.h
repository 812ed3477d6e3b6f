// The content files' encoded form: a page or script stored as its bytes in
// reverse order, each combined by exclusive or with one row of a built-in
// table, followed by a 16-byte trailer (the row's selector, the format
// version 1 and two marker bytes). The program decodes; the build's content
// encoder (tools/encoder) encodes with the same table. Both functions are
// pure and reentrant; this file builds for Windows and for the build host.
#pragma once

#include <cstddef>

enum {
    PELLIX_TRAILER_LEN = 16,
    PELLIX_MIN_ENCODED_LEN = 144, // a body of at least one table row
    PELLIX_ROW_LEN = 128,
    PELLIX_ROW_COUNT = 8,
};

// Decodes nLength bytes of an encoded file into pOut (at least nLength - 16
// bytes): answers nLength - 16, or -1 (shorter than 144 bytes), -2 (marker
// bytes wrong), -3 (version not 1), -4 (no table row for the selector);
// pOut is untouched on failure.
int PellixScriptDecode(const unsigned char* pBuffer, int nLength, unsigned char* pOut);

// Encodes nLength bytes (at least 128) with table row nSelector into pOut
// (nLength + 16 bytes): answers nLength + 16, or -1 for a short input or a
// selector without a row.
int PellixScriptEncode(const unsigned char* pBuffer, int nLength, int nSelector, unsigned char* pOut);

// The selector the encoder picks for a content: spreads files over the rows.
int PellixScriptSelector(const unsigned char* pBuffer, int nLength);
