// Builds the benchmark inputs once per process: a corpus of this machine's files and generated texts.
#include "bench/bench_inputs.h"
#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include "tests/support/test_data.h"

namespace fs = std::filesystem;

// Indexed by the same number that GetBenchInput and BuildInput take: 0 is the corpus of files, and
// 1 to 3 are single generated streams.
const char* const BenchInputNames[BenchInputCount] = {"mixed", "logs", "incompressible", "repetitive"};

namespace {

constexpr size_t MiB = 1 << 20;
// Larger files are left out, so that no one file outweighs a part of the corpus.
constexpr uintmax_t LargestFile = 8 * MiB;

// A part of the corpus: files under Root that Takes accepts, up to Quota bytes.
struct CorpusPart {
    const char* Root;
    size_t Quota;
    // Called with each candidate file's full path; a false return leaves that file out of this
    // part.
    bool (*Takes)(const fs::path&);
};

bool AnyFile(const fs::path&) { return true; }
// Matches ".so" anywhere in the file name, so versioned names such as libz.so.1 are taken as well.
bool SharedLibrary(const fs::path& p) { return p.filename().string().find(".so") != std::string::npos; }
// The /usr/share part skips the documentation tree, which has its own part just before it, so no
// file is read into the corpus twice.
bool NotDocumentation(const fs::path& p) { return p.string().rfind("/usr/share/doc/", 0) != 0; }

const CorpusPart CorpusParts[] = {
    {"/usr/lib", 40 * MiB, SharedLibrary},  {"/usr/bin", 15 * MiB, AnyFile},
    {"/usr/include", 20 * MiB, AnyFile},    {"/usr/share/doc", 10 * MiB, AnyFile},
    {"/usr/share", 15 * MiB, NotDocumentation},
};

// A file found by ListFiles, with the size it had at listing time; AddCorpus counts the bytes it
// actually reads.
struct Candidate {
    fs::path Path;
    uintmax_t Size;
};

// Lists every regular, non-empty file of at most LargestFile bytes under the part's root that
// Takes accepts; a root that cannot be opened gives an empty list.
std::vector<Candidate> ListFiles(const CorpusPart& part) {
    std::vector<Candidate> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(part.Root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Symbolic links are skipped, so only files themselves are counted, not links to them.
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        const uintmax_t size = it->file_size(ec);
        if (ec || size == 0 || size > LargestFile || !part.Takes(it->path())) continue;
        files.push_back({it->path(), size});
    }
    // Sorting by path makes the choice in AddCorpus independent of the order in which the file
    // system lists entries.
    std::sort(files.begin(), files.end(), [](const Candidate& a, const Candidate& b) { return a.Path < b.Path; });
    return files;
}

// Reads the file in full; returns false when it cannot be opened or a read error occurs, while an
// empty file gives true with no bytes.
bool ReadWhole(const fs::path& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Takes raw by value and moves it into input.Raw, so Raw[i] and Streams[i] always describe the
// same stream, the pairing that the decode and CRC checks rely on.
void AddStream(BenchInput& input, std::vector<unsigned char> raw) {
    StreamRecord record;
    record.RawSize = static_cast<uint32_t>(raw.size());
    // zlib's standard CRC-32 of the raw bytes, against which the CRC benchmark checks each
    // implementation.
    record.Crc = static_cast<uint32_t>(crc32(0, raw.data(), static_cast<uInt>(raw.size())));
    record.Deflated = ZlibDeflate(raw, 6, Z_DEFAULT_STRATEGY);
    input.RawSize += raw.size();
    input.Streams.push_back(std::move(record));
    input.Raw.push_back(std::move(raw));
}

// Every stride-th file of each part in path order, so that a part spreads over its whole tree;
// when that falls short of the quota, the files after those, and so on.
void AddCorpus(BenchInput& input) {
    for (const CorpusPart& part : CorpusParts) {
        const std::vector<Candidate> files = ListFiles(part);
        uintmax_t total = 0;
        for (const Candidate& c : files) total += c.Size;
        // Example: a part whose files total 120 MiB with a 40 MiB quota gets stride 3, so the
        // first pass takes files 0, 3, 6 and so on; when the total is below the quota the stride
        // is 1 and every file is taken.
        const size_t stride = std::max<uintmax_t>(1, total / part.Quota);
        size_t taken = 0;
        // The quota is checked before each file, so a part can end up to one file, at most
        // LargestFile bytes, over it.
        for (size_t first = 0; first < stride && taken < part.Quota; first++)
            for (size_t i = first; i < files.size() && taken < part.Quota; i += stride) {
                std::vector<unsigned char> bytes;
                // Unreadable files and files that have become empty since listing are skipped and
                // do not count toward the quota.
                if (!ReadWhole(files[i].Path, bytes) || bytes.empty()) continue;
                taken += bytes.size();
                AddStream(input, std::move(bytes));
            }
    }
}

// Server log lines: timestamps, levels, hosts, request paths and messages with numbers.
std::vector<unsigned char> MakeLogs(size_t size) {
    // INFO fills seven of the ten entries, so a uniform pick gives INFO 70% of the time; each
    // level is padded to five characters so that the columns line up.
    static const char* const levels[] = {"INFO ", "INFO ", "INFO ", "INFO ", "INFO ", "INFO ",
                                         "INFO ", "DEBUG", "WARN ", "ERROR"};
    static const char* const services[] = {"api", "web", "auth", "billing", "search", "worker"};
    static const char* const paths[] = {"/api/v2/orders/", "/api/v2/customers/", "/static/img/", "/api/v1/search?q=",
                                        "/account/settings/", "/api/v2/invoices/"};
    static const char* const methods[] = {"GET", "GET", "GET", "POST", "PUT", "DELETE"};
    // A fixed seed makes the generated text the same in every run.
    std::mt19937 rng(11);
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    std::string out;
    // The extra 512 bytes leave room for the last line, which pushes the text past size before the
    // cut below.
    out.reserve(size + 512);
    char line[512];
    uint64_t ms = 0;
    while (out.size() < size) {
        // Time advances by 0 to 249 ms per line; the day counts up from the 14th and wraps every
        // 14 days.
        ms += pick(250);
        const uint64_t s = ms / 1000;
        const int head = std::snprintf(line, sizeof line, "2026-03-%02u %02u:%02u:%02u.%03u %s %s-%02u ",
                                       static_cast<unsigned>(14 + s / 86400 % 14), static_cast<unsigned>(s / 3600 % 24),
                                       static_cast<unsigned>(s / 60 % 60), static_cast<unsigned>(s % 60),
                                       static_cast<unsigned>(ms % 1000), levels[pick(10)], services[pick(6)], pick(16));
        out.append(line, static_cast<size_t>(head));
        int n = 0;
        // Cases 0 and 1 share the request line, so two lines in five are requests and each other
        // kind is one in five.
        switch (pick(5)) {
            case 0:
            case 1:
                // The status is 404 only when pick(10) gives 0, so one request in ten.
                n = std::snprintf(line, sizeof line, "%s %s%u %u in %u ms bytes=%u user=u%05u\n", methods[pick(6)],
                                  paths[pick(6)], pick(100000), pick(10) ? 200u : 404u, 1 + pick(900), pick(65536),
                                  pick(50000));
                break;
            case 2:
                n = std::snprintf(line, sizeof line, "cache miss for key session:%08x, loaded in %u.%u ms\n",
                                  static_cast<unsigned>(rng()), pick(40), pick(10));
                break;
            case 3:
                n = std::snprintf(line, sizeof line,
                                  "connection from 10.%u.%u.%u:%u closed after %u ms (%u requests)\n",
                                  pick(256), pick(256), pick(256), 1024 + pick(60000), pick(120000), 1 + pick(40));
                break;
            default:
                n = std::snprintf(line, sizeof line,
                                  "job %u finished: %u records read, %u written, %u failed; queue depth %u\n",
                                  pick(1000000), pick(20000), pick(20000), pick(5), pick(300));
        }
        out.append(line, static_cast<size_t>(n));
    }
    // The last line is cut short so that the output is exactly size bytes.
    out.resize(size);
    return std::vector<unsigned char>(out.begin(), out.end());
}

// One paragraph over and over, numbered: long matches at the window's far end.
std::vector<unsigned char> MakeRepetitive(size_t size) {
    static const char paragraph[] =
        "The archive holds every file of the release. Each entry is checked against its CRC after it is "
        "written, and a damaged entry stops the run with a message naming it.\r\n"
        "Choose a folder, press Unzip, and wait for the meter to reach its end.\r\n\r\n";
    std::string out;
    // Leaves room for one whole copy past size plus its header, so the last append does not
    // reallocate.
    out.reserve(size + sizeof paragraph + 32);
    // Each copy starts with its own section number, so the copies are near-identical rather than
    // equal; for example, the first copy is "Section 1", CR LF, and then the paragraph.
    for (unsigned n = 1; out.size() < size; n++) out += "Section " + std::to_string(n) + "\r\n" + paragraph;
    out.resize(size);
    return std::vector<unsigned char>(out.begin(), out.end());
}

// Inputs 1 to 3 are one stream each, of 50, 20 and 32 million bytes; the corpus has one stream per
// file taken.
BenchInput BuildInput(int index) {
    BenchInput input{BenchInputNames[index], {}, {}, 0};
    switch (index) {
        case 0: AddCorpus(input); break;
        case 1: AddStream(input, MakeLogs(50'000'000)); break;
        case 2: AddStream(input, MakeRandom(20'000'000)); break;
        default: AddStream(input, MakeRepetitive(32'000'000)); break;
    }
    return input;
}

}  // namespace

const BenchInput& GetBenchInput(int index) {
    static BenchInput inputs[BenchInputCount];
    // A separate flag, rather than a check for emptiness, means that an input with no streams,
    // such as a corpus with no readable files, is still built only once.
    static bool built[BenchInputCount];
    // Each input is built on the first request for its index; the others stay unbuilt until they
    // are asked for.
    if (!built[index]) inputs[index] = BuildInput(index);
    built[index] = true;
    return inputs[index];
}
