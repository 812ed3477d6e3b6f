// The wire protocol between the client and its server: command codes, the
// 11-byte frame header and the size limits both sides keep. The same frame
// layout is used in both directions; every integer is little-endian.
//
//   offset 0  4 bytes  length: bytes after this field (7 + payload)
//   offset 4  2 bytes  command code; a reply carries its request's code
//   offset 6  4 bytes  sequence number; a reply echoes it
//   offset 10 1 byte   flag: '1' means every payload byte is inverted
//   offset 11          payload: narrow text, fields ended by 0x02, records
//                      separated by 0x03, closed by one zero byte
#pragma once

#include <cstdint>
#include <cstring>

enum {
    COMMAND_PLUSECHECK = 4112,
    COMMAND_USERLOGIN = 4128,
    COMMAND_USERLOGOUT = 4129,
    COMMAND_USERINFO_DATA = 4197,
    COMMAND_QUEST_USERINFO = 4208,
    COMMAND_QUEST_USEREXPINFO = 4224,
    COMMAND_QUEST_PARAMETER = 4229,
    COMMAND_USEROP_DATA = 4241,
    COMMAND_QUEST_HEALTHELEMENTVALUE = 4242,
    COMMAND_USERASSESSREPORT_DATA = 4245,
    COMMAND_QUEST_WEATHERLIVE = 4352,
    COMMAND_QUEST_WEATHERFORECAST = 4353,
    COMMAND_QUEST_LIFEINDEX = 4354,
    COMMAND_QUEST_PUBLICMESS = 4368,
    COMMAND_QUEST_USERMESS = 4369,
    COMMAND_QUEST_USERTYPEMESS = 4370,
    COMMAND_QUEST_USERGROUPMESS = 4371,
    COMMAND_QUEST_ARTICLENAVIGATION = 4384,
    COMMAND_QUEST_FOCUSARTICLE = 4385,
    COMMAND_QUEST_ARTICLE = 4389,
    COMMAND_FUNCOP_DATA = 4416,
    COMMAND_HEALTHNOTEOP_DATA = 4417,
    COMMAND_USERACTIONOP_DATA = 4418,
    COMMAND_QUEST_DICTHEALTHELEMENT = 4432,
    COMMAND_QUEST_HEALTHELEMENTSOURCE = 4434,
    COMMAND_QUEST_HEALTHELEMENTSOURCETYPE = 4435,
    COMMAND_ELEMENTVALUE_DATA = 4436,
};

enum {
    COMM_HEAD_LEN = 11,       // header bytes, length field included
    COMM_HEAD_MIN_LENGTH = 7, // smallest valid length field: a header without payload
    COMM_MAX_REQUEST = 2048,  // request payload limit, zero byte included
    COMM_MAX_FRAME = 4096,    // whole reply frame limit, header included
    COMM_TEXT_AREA = 4096,    // the request area of a context
};

const char COMM_FLAG_INVERTED = '1';
const char COMM_FIELD_SEP = '\x02';
const char COMM_RECORD_SEP = '\x03';
const wchar_t COMM_FIELD_SEPW = L'\x02';
const wchar_t COMM_RECORD_SEPW = L'\x03';

// The frame header as numbers; PutCommHead/GetCommHead move it to and from
// the wire bytes so that no code depends on structure packing.
struct struCommHead {
    uint32_t nLength = 0;
    uint16_t nCommand = 0;
    uint32_t nSequence = 0;
    char cFlag = 0;
};

inline void PutCommHead(char* pFrame, const struCommHead& head) {
    memcpy(pFrame, &head.nLength, 4);
    memcpy(pFrame + 4, &head.nCommand, 2);
    memcpy(pFrame + 6, &head.nSequence, 4);
    pFrame[10] = head.cFlag;
}

inline struCommHead GetCommHead(const char* pFrame) {
    struCommHead head;
    memcpy(&head.nLength, pFrame, 4);
    memcpy(&head.nCommand, pFrame + 4, 2);
    memcpy(&head.nSequence, pFrame + 6, 4);
    head.cFlag = pFrame[10];
    return head;
}

// Bitwise NOT of every byte: the payload's only "encoding".
inline void InvertBytes(const char* pIn, int nLen, char* pOut) {
    for (int i = 0; i < nLen; ++i)
        pOut[i] = static_cast<char>(~pIn[i]);
}
