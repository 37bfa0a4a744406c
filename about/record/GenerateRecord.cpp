// Turns a record description into the record's bytes: raw, for attaching to a file, or as a C++
// source whose array lands in the record's own section of the program that links it.

#include "RecordWriter.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read the description");
    return text.str();
}

void WriteRaw(std::ostream& out, const std::vector<std::uint8_t>& record) {
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
}

void WriteSource(std::ostream& out, const std::vector<std::uint8_t>& record) {
    // `used` keeps the unreferenced array in the object, `retain` through --gc-sections.
    out << "// Generated from the version record description; rebuilt when it changes.\n"
        << "__attribute__((section(\"" << kVersionRecordSection << "\"), used, retain, aligned(4)))\n"
        << "static const unsigned char versionRecord[] = {";
    for (std::size_t i = 0; i < record.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02x,", record[i]);
        out << (i % 12 == 0 ? "\n    " : " ") << byte;
    }
    out << "\n};\n";
}

int Usage() {
    std::cerr << "usage: vantrel_record_gen [--source] DESCRIPTION OUTPUT\n"
                 "Writes the version record the description describes: its raw bytes, or with --source a\n"
                 "C++ source that places them in the section "
              << kVersionRecordSection << ".\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool source = argc == 4 && std::string_view(argv[1]) == "--source";
    if (argc != 3 && !source) return Usage();
    const char* descriptionPath = argv[argc - 2];
    const char* outputPath = argv[argc - 1];
    try {
        const auto record = WriteRecord(ParseRecordDescription(ReadFile(descriptionPath)));
        std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
        source ? WriteSource(out, record) : WriteRaw(out, record);
        out.close();
        if (!out) throw std::runtime_error(std::string("cannot write ") + outputPath);
    } catch (const std::exception& failure) {
        std::cerr << descriptionPath << ": " << failure.what() << '\n';
        std::remove(outputPath);
        return 1;
    }
    return 0;
}
