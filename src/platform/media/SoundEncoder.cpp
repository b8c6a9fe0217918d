/*
 * Turns one track of float samples into an OGG Vorbis file in memory. `encodeTone` generates a
 * sine and passes it to `encode`, where samples become analysis blocks, then packets, then pages
 * appended to the output, with the three header packets ahead of the audio. `writeTone` stores the
 * result.
 */
#include "platform/media/SoundEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/io/Files.h"
#include "runtime/Angles.h"
#include "runtime/Error.h"

namespace orv::platform {

std::vector<uint8_t> SoundEncoder::encode(const std::vector<float>& samples, int sampleRate, int channels) {
  if (channels < 1 || channels > 2 || sampleRate <= 0)
    throw rt::Error("Can't encode sound of " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz");
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, sampleRate, 0.1f) != 0) {
    // `Cleanup` does not exist yet at this point, so the info is cleared by hand.
    vorbis_info_clear(&vi);
    throw rt::Error("Can't encode sound: the Vorbis encoder refused the format");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The file holds one logical stream, so a fixed serial number cannot clash with another.
  ogg_stream_init(&os, 1);
  // Frees the library state on every way out from here, including the throw in the loop. The info
  // goes last because the dsp state refers to it.
  struct Cleanup {
    ogg_stream_state& os;
    vorbis_block& vb;
    vorbis_dsp_state& vd;
    vorbis_comment& vc;
    vorbis_info& vi;
    ~Cleanup() {
      ogg_stream_clear(&os);
      vorbis_block_clear(&vb);
      vorbis_dsp_clear(&vd);
      vorbis_comment_clear(&vc);
      vorbis_info_clear(&vi);
    }
  } cleanup{os, vb, vd, vc, vi};

  std::vector<uint8_t> out;
  auto append = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // The headers must end a page of their own, before any audio.
  while (ogg_stream_flush(&os, &page) != 0) append(page);

  const auto total = static_cast<long>(samples.size());
  constexpr long kBlock = 1024;
  long written = 0;
  bool eos = false;
  bool ended = false;
  while (!eos) {
    // The round that marks the end also drains every block, so a further round could bring nothing
    // new; without this check a missing end page would loop forever.
    if (ended) throw rt::Error("Can't encode sound: the Vorbis stream did not end");
    if (written < total) {
      // 2500 samples go in as 1024, 1024 and 452, followed by the end mark.
      const long n = std::min(kBlock, total - written);
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (int c = 0; c < channels; ++c) std::copy_n(samples.begin() + written, n, buffer[c]);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      written += n;
    } else {
      // Zero samples mark the end; the last page's granule position then holds the exact length.
      vorbis_analysis_wrote(&vd, 0);
      ended = true;
    }
    // Submitted samples need not fill a block, so a round may yield none or several; all that are
    // ready are taken before more input.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        // A page comes out only once enough packets have gathered or the stream ends, so packets
        // may wait in `os` across rounds.
        while (ogg_stream_pageout(&os, &page) != 0) {
          append(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  return out;
}

std::vector<uint8_t> SoundEncoder::encodeTone(const Tone& tone) {
  // Checked before the samples are made: negative seconds would turn into a huge unsigned count.
  if (tone.channels < 1 || tone.channels > 2 || tone.sampleRate <= 0 || tone.seconds < 0)
    throw rt::Error("Can't encode a tone of " + std::to_string(tone.channels) + " channels at " +
                    std::to_string(tone.sampleRate) + " Hz");
  // Halves round away from zero: 0.5 s at 11025 Hz is 5512.5, giving 5513 samples.
  const auto total = static_cast<size_t>(std::lround(tone.seconds * tone.sampleRate));
  // The phase advance per sample, in radians. Multiplying it by the index, instead of summing it,
  // keeps rounding errors from building up over a long tone.
  const double step = rt::kTau * tone.frequency / tone.sampleRate;
  std::vector<float> samples(total);
  for (size_t i = 0; i < total; ++i)
    samples[i] = static_cast<float>(tone.amplitude * std::sin(step * static_cast<double>(i)));
  return encode(samples, tone.sampleRate, tone.channels);
}

void SoundEncoder::writeTone(const std::string& path, const Tone& tone) { Files::writeBytes(path, encodeTone(tone)); }

}  // namespace orv::platform
