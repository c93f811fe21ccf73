/*
 * Builds RIFF WAVE file bytes from a WavImage, reads a file back into one, and fetches single
 * samples. put and get store and read little-endian numbers. bytes writes a plain or extensible
 * fmt chunk and then the data chunk. readWavFile walks the chunks until a data chunk follows a fmt
 * chunk, checking every size on the way.
 */
#include "wav_bytes.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace tooltest {

namespace {

// The lowest byte comes first, e.g. 48000 in 4 bytes gives 80 BB 00 00.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

std::uint32_t get(const std::vector<std::uint8_t>& in, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
  }
  return value;
}

void text(std::vector<std::uint8_t>& out, const char* four) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(four[i]));
  }
}

} // namespace

std::vector<std::uint8_t> WavImage::bytes() const {
  std::vector<std::uint8_t> header;
  const auto blockAlign = static_cast<std::uint32_t>(channels * (bits / 8));
  put(header, extensible ? 0xFFFE : format, 2);
  put(header, channels, 2);
  put(header, rate, 4);
  put(header, rate * blockAlign, 4);
  put(header, blockAlign, 2);
  put(header, bits, 2);
  if (extensible) {
    // 22 bytes follow: valid bits (2), channel mask (4), format (2) and the 14 fixed bytes.
    put(header, 22, 2);   // extension size
    put(header, bits, 2); // valid bits
    put(header, 0, 4);    // channel mask
    put(header, format, 2);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    header.insert(header.end(), std::begin(tail), std::end(tail));
  }
  std::vector<std::uint8_t> out;
  text(out, "RIFF");
  // The size counts everything after its own field: 'WAVE', plus both chunks with their 8-byte
  // headers. A 16-byte fmt and 100 data bytes give 4 + 8 + 16 + 8 + 100 = 136.
  put(out, static_cast<std::uint32_t>(4 + 8 + header.size() + 8 + data.size()), 4);
  text(out, "WAVE");
  text(out, "fmt ");
  put(out, static_cast<std::uint32_t>(header.size()), 4);
  out.insert(out.end(), header.begin(), header.end());
  text(out, "data");
  put(out, static_cast<std::uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::int32_t WavImage::sample(std::int32_t frame, std::int32_t channel) const {
  const int bytes = bits / 8;
  // Frames are interleaved: frame 10, channel 1 of 16-bit stereo starts at byte (10 * 2 + 1) * 2 =
  // 42.
  const auto at = (static_cast<std::size_t>(frame) * channels + static_cast<std::size_t>(channel)) * bytes;
  const std::uint32_t value = get(data, at, bytes);
  // Shifting to the top and back sign-extends the value; a 24-bit 0xFFFFFF becomes -1.
  const int unused = 32 - 8 * bytes;
  return static_cast<std::int32_t>(value << unused) >> unused;
}

bool readWavFile(const std::string& path, WavImage& wav, std::string& why) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> in((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
  if (in.size() < 12 || std::memcmp(in.data(), "RIFF", 4) != 0 ||
      std::memcmp(in.data() + 8, "WAVE", 4) != 0) {
    why = "no RIFF WAVE header";
    return false;
  }
  // The stated size must equal the file's length, so a truncated or padded file is rejected.
  if (get(in, 4, 4) != in.size() - 8) {
    why = "the RIFF size is not the file's";
    return false;
  }
  bool haveFormat = false;
  // A data chunk before any fmt chunk is skipped, like any unknown chunk.
  for (std::size_t at = 12; at + 8 <= in.size();) {
    const std::uint32_t size = get(in, at + 4, 4);
    const std::size_t body = at + 8;
    // Comparing against the bytes left, rather than adding size to body, keeps a huge size from
    // overflowing.
    if (size > in.size() - body) {
      why = "a chunk runs past the end";
      return false;
    }
    if (std::memcmp(in.data() + at, "fmt ", 4) == 0 && size >= 16) {
      wav.format = static_cast<std::uint16_t>(get(in, body, 2));
      wav.channels = static_cast<std::uint16_t>(get(in, body + 2, 2));
      wav.rate = get(in, body + 4, 4);
      wav.bits = static_cast<std::uint16_t>(get(in, body + 14, 2));
      // For 2 channels of 16 bits at 48000 Hz, the block must be 4 bytes and the byte rate 192000.
      if (get(in, body + 12, 2) != wav.channels * (wav.bits / 8u) ||
          get(in, body + 8, 4) != wav.rate * wav.channels * (wav.bits / 8u)) {
        why = "block size or byte rate do not fit the format";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(in.data() + at, "data", 4) == 0 && haveFormat) {
      wav.data.assign(in.begin() + static_cast<std::ptrdiff_t>(body),
                      in.begin() + static_cast<std::ptrdiff_t>(body + size));
      return true;
    }
    // Odd-sized chunks are followed by one pad byte, which is skipped.
    at = body + size + (size & 1);
  }
  why = "no format and data chunks";
  return false;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace tooltest
