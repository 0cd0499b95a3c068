// Writes every file pxr's tests feed it into one folder, for the test that
// runs pxr.exe under Wine on the same files as the Linux pxr:
//
//   pxr_corpus FOLDER DEMO.pxr [JSON ...]
//
// .pxr files (valid, refused, warned about) and .json descriptions (built,
// refused; encoded-0.json in UTF-8, the other encoded-N.json the same in the
// encodings Windows editors save); the JSON files named after the demo are copied in as they are.
#include <filesystem>
#include <iostream>
#include <string>

#include "pxr_cases.h"

namespace {

void Write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << "pxr_corpus: cannot write " << (folder / name).string() << "\n";
        std::exit(1);
    }
}

void WriteAll(const std::filesystem::path& folder, const std::string& prefix, const char* extension,
              const std::vector<pxr_cases::File>& files) {
    for (size_t i = 0; i < files.size(); ++i) Write(folder, prefix + "-" + std::to_string(i) + extension, files[i].bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: pxr_corpus FOLDER DEMO.pxr [JSON ...]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::string demo = ReadFileBytes(argv[2]);
    if (demo.empty()) {
        std::cerr << "pxr_corpus: cannot read " << argv[2] << "\n";
        return 1;
    }
    WriteAll(folder, "round-trip", ".pxr", pxr_cases::RoundTrip(demo));
    WriteAll(folder, "invalid", ".pxr", pxr_cases::ValidateErrors(demo));
    WriteAll(folder, "warned", ".pxr", pxr_cases::ValidateWarnings());
    Write(folder, "not-finite.pxr", pxr_cases::NotFiniteTimes());
    WriteAll(folder, "refused", ".json", pxr_cases::BuildRefusals());
    WriteAll(folder, "encoded", ".json", pxr_cases::Encodings());
    Write(folder, "seconds-and-angles.json", pxr_cases::kSecondsAndAngles);
    Write(folder, "cut.json", pxr_cases::kCut);
    Write(folder, "short.json", pxr_cases::kShort);
    Write(folder, "shaped.json", pxr_cases::kShaped);
    for (int i = 3; i < argc; ++i) {
        Write(folder, std::filesystem::path(argv[i]).filename().string(), ReadFileBytes(argv[i]));
    }
    return 0;
}
