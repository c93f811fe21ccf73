/*
 * Reads and writes RIFF WAVE files held whole in memory. readWav loads a file's bytes and hands
 * them to parseWav, which walks the chunk list: it lets readFormat fill and check the format
 * fields, then copies the first data chunk's whole frames into WavData. writeWav builds a fixed
 * 44-byte integer PCM header in front of the stored samples and writes it all in one call.
 * readSample and writeSample convert between packed little-endian samples of 1 to 4 bytes and
 * int32 values.
 */
#include "wav_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::int32_t readSample(const std::uint8_t* at, std::int32_t bytes) {
  std::uint32_t v = 0;
  for (std::int32_t i = 0; i < bytes; ++i) {
    v |= std::uint32_t{at[i]} << (8 * i);
  }
  // The value is shifted up so its top byte lands in bit 31, then shifted back arithmetically to
  // copy the sign: for 3 bytes FE FF FF, v is 0xFFFFFE, v << 8 is 0xFFFFFE00 (-512), and >> 8
  // gives -2.
  const int unused = 32 - 8 * bytes;
  return static_cast<std::int32_t>(v << unused) >> unused;
}

void writeSample(std::uint8_t* at, std::int32_t bytes, std::int32_t value) {
  // Going through uint32 keeps the two's-complement bit pattern, so the low `bytes` bytes are
  // stored: -2 in 2 bytes becomes FE FF.
  const auto v = static_cast<std::uint32_t>(value);
  for (std::int32_t i = 0; i < bytes; ++i) {
    at[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The sub-format GUID of an extensible format chunk after its first two bytes (the format tag).
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::string hex4(std::uint16_t value) {
  char text[8];
  // "0x" plus four hex digits plus the terminator needs 7 bytes, within the 8 of the buffer.
  std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(value));
  return text;
}

// A chunk id as text, for messages; "?" stands for a byte that is not printable.
std::string chunkName(const std::uint8_t* id) {
  std::string name;
  for (int i = 0; i < 4; ++i) {
    name += id[i] >= 0x20 && id[i] < 0x7f ? static_cast<char>(id[i]) : '?';
  }
  return name;
}

// The format chunk's body into `wav`; an empty string when it is one this program reads.
std::string readFormat(const std::uint8_t* body, std::uint32_t size, WavData& wav) {
  if (size < 16) {
    return "its format chunk has " + std::to_string(size) + " bytes, fewer than 16";
  }
  // Offsets 0, 2, 4, 12 and 14 hold tag, channels, rate, block size and bits; the byte rate at
  // offset 8 is not checked.
  std::uint16_t tag = le16(body);
  wav.channels = le16(body + 2);
  wav.rate = static_cast<std::int32_t>(le32(body + 4));
  const std::uint16_t blockAlign = le16(body + 12);
  wav.bits = le16(body + 14);
  if (tag == kFormatExtensible) {
    if (size < 40) {
      return "its extensible format chunk has " + std::to_string(size) + " bytes, fewer than 40";
    }
    // The real format tag of an extensible chunk sits at offset 24; when the rest of the
    // sub-format differs from kSubFormatTail the tag becomes 0, which the checks below reject as
    // format 0x0000.
    tag = std::memcmp(body + 26, kSubFormatTail, sizeof kSubFormatTail) == 0 ? le16(body + 24) : 0;
  }
  const bool integer = tag == kFormatPcm && (wav.bits == 16 || wav.bits == 24 || wav.bits == 32);
  wav.floating = tag == kFormatFloat && wav.bits == 32;
  if (!integer && !wav.floating) {
    return "format " + hex4(tag) + " with " + std::to_string(wav.bits) +
           " bits is not read (integer PCM of 16, 24 or 32 bits and 32-bit float are)";
  }
  if (wav.channels < 1) {
    return "it has no channels";
  }
  // Block size must equal one frame: 2 channels of 24 bits need 6 bytes.
  if (blockAlign != wav.channels * (wav.bits / 8)) {
    return "its block size of " + std::to_string(blockAlign) + " bytes does not fit " +
           std::to_string(wav.channels) + " channels of " + std::to_string(wav.bits) + " bits";
  }
  return {};
}

} // namespace

bool parseWav(const std::uint8_t* bytes, std::size_t size, const std::string& name, WavData& wav,
              std::string& why) {
  auto fail = [&](const std::string& reason) {
    why = name + ": " + reason;
    return false;
  };
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    return fail("not a WAV file (no RIFF WAVE header)");
  }
  bool haveFormat = false;
  // The `at <= size` test comes first because a final odd-sized chunk without its pad byte moves
  // `at` to size + 1, and `size - at` would then wrap around.
  for (std::size_t at = 12; at <= size && size - at >= 8;) {
    const std::string id = chunkName(bytes + at);
    const std::uint32_t chunkSize = le32(bytes + at + 4);
    const std::size_t body = at + 8;
    // Compared against the bytes left after the header, so that body + chunkSize can never pass
    // the end of the buffer.
    if (chunkSize > size - body) {
      return fail("its \"" + id + "\" chunk claims " + std::to_string(chunkSize) + " bytes, but only " +
                  std::to_string(size - body) + " follow");
    }
    // A later format chunk overwrites the fields set by an earlier one; only the last one before
    // the data chunk counts.
    if (id == "fmt ") {
      if (const std::string problem = readFormat(bytes + body, chunkSize, wav); !problem.empty()) {
        return fail(problem);
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        return fail("its data chunk comes before its format chunk");
      }
      const std::size_t frame =
          static_cast<std::size_t>(wav.channels) * static_cast<std::size_t>(wav.bits / 8);
      // frame is never 0 here, because readFormat only accepts at least one channel and at least
      // 16 bits.
      if (chunkSize / frame == 0) {
        return fail("it holds no sample");
      }
      // A trailing partial frame is dropped: with 2 channels of 16 bits, a 10-byte chunk keeps 8
      // bytes. Any chunks after the first data chunk are never read.
      wav.samples.assign(bytes + body, bytes + body + chunkSize / frame * frame);
      return true;
    }
    // Chunk bodies are padded to an even length, so an odd size skips one more byte.
    at = body + chunkSize + (chunkSize & 1);
  }
  return fail(haveFormat ? "it has no data chunk" : "it has no format chunk");
}

bool readWav(const std::string& path, WavData& wav, std::string& why) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    why = "cannot open " + path;
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  // The loop ends when fread returns 0, at end of file or on a read error alike; whatever was read
  // is then parsed.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return parseWav(bytes.data(), bytes.size(), path, wav, why);
}

bool writeWav(const std::string& path, const WavData& wav, std::string& why) {
  std::vector<std::uint8_t> out;
  const auto dataSize = static_cast<std::uint32_t>(wav.samples.size());
  const auto blockAlign = static_cast<std::uint16_t>(wav.channels * (wav.bits / 8));
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after its own field: "WAVE" (4), the format chunk (8 + 16) and
  // the data header (8), so 36 bytes plus the data.
  put32(out, 36 + dataSize);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  // The tag is always 1, integer PCM, whatever `floating` says.
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(wav.channels));
  put32(out, static_cast<std::uint32_t>(wav.rate));
  // Byte rate is frames per second times bytes per frame: 48000 Hz with 4-byte frames gives
  // 192000.
  put32(out, static_cast<std::uint32_t>(wav.rate) * blockAlign);
  put16(out, blockAlign);
  put16(out, static_cast<std::uint16_t>(wav.bits));
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, dataSize);
  out.insert(out.end(), wav.samples.begin(), wav.samples.end());
  // The file is opened only after the whole image is built; the unique_ptr closes it on both
  // returns.
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) {
    why = "cannot write " + path;
    return false;
  }
  return true;
}
