// How long XmlDocument takes for an update file of 1 MB that is one element
// crowded with 147,000 attributes, and for 60,000 attributes (the size of a
// crowded presets file), and for 1 MB of ordinary records, against a normal
// update file of some 1 KB. Medians
// of alternating rounds; prints the times and their ratios, asserts nothing.
// (The parser alone compares each attribute with all before it: 20,000
// attributes took it 2 s, 147,000 some minutes.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/xml_document.h"

namespace {

using morvane::shell::XmlDocument;
using morvane::shell::XmlError;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 9;

// COUNT empty attributes with names of three letters or digits: 147,000
// of them make the 1 MB of the report.
std::string Crowded(int count) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text = "<ZEMUpdate";
    for (int i = 0; i < count; ++i) {
        text += ' ';
        text += kLetters[i / (62 * 62) % 52];
        text += kLetters[i / 62 % 62];
        text += kLetters[i % 62];
        text += "=''";
    }
    return text + "/>";
}

std::string Normal(int records = 12) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZEMUpdate>\n  <Versions>\n";
    for (int i = 0; i < 11; ++i)
        text += "    <Version>1.2.3." + std::to_string(i) + "</Version>\n";
    text += "  </Versions>\n";
    for (int i = 0; i < records; ++i)
        text += "  <KeyRecord><Key>Key " + std::to_string(i) + "</Key><Link>https://example.org/" +
                std::to_string(i) + "</Link></KeyRecord>\n";
    return text + "</ZEMUpdate>\n";
}

double Seconds(const std::string& text) {
    const auto start = Clock::now();
    XmlError error;
    (void)XmlDocument::Parse(text, "bench.xml", &error);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    const std::string normal = Normal();
    const std::string crowded = Crowded(147000);
    const std::string presets = Crowded(60000);
    const std::string large = Normal(17000);
    std::vector<double> n, c, p, l;
    for (int round = 0; round < kRounds; ++round) {
        n.push_back(Seconds(normal));
        c.push_back(Seconds(crowded));
        p.push_back(Seconds(presets));
        l.push_back(Seconds(large));
    }
    const double normalTime = Median(n);
    std::printf("normal update file   %8zu bytes  %.6f s\n", normal.size(), normalTime);
    std::printf("147,000 attributes   %8zu bytes  %.6f s  ratio %.1f\n", crowded.size(), Median(c),
                Median(c) / normalTime);
    std::printf(" 60,000 attributes   %8zu bytes  %.6f s  ratio %.1f\n", presets.size(), Median(p),
                Median(p) / normalTime);
    std::printf("17,000 records       %8zu bytes  %.6f s  ratio %.1f (bytes ratio %.1f)\n",
                large.size(), Median(l), Median(l) / normalTime,
                static_cast<double>(large.size()) / static_cast<double>(normal.size()));
    return 0;
}
