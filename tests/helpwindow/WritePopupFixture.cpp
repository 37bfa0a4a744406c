// Writes the popup and pictures fixture to the file its argument names, for the tests of the
// real program.

#include "PopupFixture.h"

#include <fstream>

int main(int argc, char* argv[]) {
    if (argc != 2) return 2;
    const std::vector<std::uint8_t> bytes = PopupAndPictures();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
