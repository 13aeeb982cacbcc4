// Runs a fuzz target without libFuzzer: every seed of its corpus folder, then
// deterministic mutations of the seeds (bit flips, cuts, inserted and
// overwritten bytes). Short enough for every test run; a crash or a
// sanitizer report fails the test.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

void Run(const Bytes& input) {
  // A copy of exactly the input's size, so that a read past the end is
  // caught by the sanitizers.
  auto* copy = static_cast<std::uint8_t*>(std::malloc(input.size() ? input.size() : 1));
  std::copy(input.begin(), input.end(), copy);
  LLVMFuzzerTestOneInput(copy, input.size());
  std::free(copy);
}

Bytes Mutate(Bytes bytes, std::mt19937& random) {
  const int steps = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < steps; ++i) {
    const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
    switch (random() % 5) {
      case 0:
        if (!bytes.empty()) bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 1: bytes.resize(at); break;
      case 2: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random())); break;
      case 3:
        if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(random());
        break;
      default:
        // Repeat a slice: nesting and push runs grow this way.
        if (!bytes.empty()) {
          const std::size_t length = 1 + random() % std::min<std::size_t>(8, bytes.size() - at);
          const Bytes slice(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
          for (int r = 0; r < 40; ++r) bytes.insert(bytes.end(), slice.begin(), slice.end());
        }
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
    return 2;
  }
  const int mutations = argc > 2 ? std::atoi(argv[2]) : 20000;
  std::vector<Bytes> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds in %s\n", argv[1]);
    return 2;
  }
  for (const auto& seed : seeds) Run(seed);
  std::mt19937 random(12345);
  for (int i = 0; i < mutations; ++i) Run(Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], random));
  std::printf("%zu seeds, %d mutations\n", seeds.size(), mutations);
  return 0;
}
