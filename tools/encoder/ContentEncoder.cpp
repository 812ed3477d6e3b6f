// halvenc: the build's content encoder. Writes the encoded twin of one page
// or script (the form the program's content decoder reads):
//   halvenc <input file> <output file>
// It runs on the build host. Exit status 0 on success; 1 for a usage or
// file error; 2 for an input shorter than one table row (128 bytes), which
// cannot be encoded. The output is written to a temporary name first, so a
// failed run never leaves a half-written twin.
#include "core/PellixScript.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool ReadAll(const char* szPath, std::vector<unsigned char>& bytes) {
    std::ifstream in(szPath, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAll(const std::string& strPath, const std::vector<unsigned char>& bytes) {
    std::string strTemp = strPath + ".tmp";
    {
        std::ofstream out(strTemp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    return std::rename(strTemp.c_str(), strPath.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: halvenc <input file> <output file>\n");
        return 1;
    }
    std::vector<unsigned char> content;
    if (!ReadAll(argv[1], content)) {
        std::fprintf(stderr, "halvenc: cannot read %s\n", argv[1]);
        return 1;
    }
    if (content.size() < PELLIX_MIN_ENCODED_LEN - PELLIX_TRAILER_LEN || content.size() > 0x7FFFFFF0u) {
        std::fprintf(stderr, "halvenc: %s has %zu bytes; an encoded file needs at least %d\n", argv[1],
                     content.size(), PELLIX_MIN_ENCODED_LEN - PELLIX_TRAILER_LEN);
        return 2;
    }
    int nLen = static_cast<int>(content.size());
    std::vector<unsigned char> encoded(content.size() + PELLIX_TRAILER_LEN);
    int nSelector = PellixScriptSelector(content.data(), nLen);
    if (PellixScriptEncode(content.data(), nLen, nSelector, encoded.data()) !=
        static_cast<int>(encoded.size())) {
        std::fprintf(stderr, "halvenc: cannot encode %s\n", argv[1]);
        return 1;
    }
    if (!WriteAll(argv[2], encoded)) {
        std::fprintf(stderr, "halvenc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
