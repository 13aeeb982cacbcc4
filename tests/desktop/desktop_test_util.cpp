/*
 * Helpers for the desktop tests. RunShell runs a command line through popen, with standard error
 * merged into the captured output, and keeps its exit code. Quoted makes paths safe to put in
 * those command lines, and HaveProgram is built on both. ReadText reads a file as raw bytes, which
 * PngSize reads the header from. MetainfoModaliasIds pulls USB ids out of metainfo text.
 */
#include "desktop/desktop_test_util.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <sys/wait.h>

namespace nimbrel::test {

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  // If popen fails, rc stays -1 and the output is empty.
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  // A command ended by a signal also gives -1.
  run.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::filesystem::path& path) {
  std::string out = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: a'b becomes
  // 'a'\''b'.
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// command -v exits 0 only when the name resolves.
bool HaveProgram(const std::string& name) { return RunShell("command -v " + name).rc == 0; }

std::filesystem::path BinaryDir() {
  const char* dir = std::getenv("NIMBREL_BINARY_DIR");
  // Without the variable, the current working directory is used.
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::pair<std::uint32_t, std::uint32_t> PngSize(const std::filesystem::path& path) {
  const std::string bytes = ReadText(path);
  // Signature (8 bytes), then the IHDR chunk: length, "IHDR", width, height
  // (big-endian).
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Big-endian: the bytes 00 00 01 00 give 256.
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

std::set<std::string> MetainfoModaliasIds(const std::string& xml) {
  std::set<std::string> ids;
  const std::string open = "<modalias>usb:v";
  for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    // Near the end of the text, substr may return fewer than 10 characters, hence the size check.
    const std::string entry = xml.substr(at + open.size(), 10);  // VVVVpPPPPd
    if (entry.size() < 10 || entry[4] != 'p' || entry[9] != 'd') continue;
    std::string id = entry.substr(0, 4) + ":" + entry.substr(5, 4);
    // Hex letters are lowercased, so "258A" is stored as "258a".
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ids.insert(id);
  }
  return ids;
}

}  // namespace nimbrel::test
