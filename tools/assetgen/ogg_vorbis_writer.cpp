/*
 * Encodes a buffer of interleaved floats to Vorbis and writes the result to disk as Ogg pages.
 * Data moves through a fixed chain: samples enter the analysis state in blocks, blocks become
 * packets, packets join one Ogg stream, and finished pages go to the file. The codec states are
 * set up in dependency order and cleared in reverse once the end of the stream has been reached.
 */
#include "tools/assetgen/ogg_vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <memory>

namespace assetgen {

namespace {

constexpr int SERIAL = 0x54657373;
constexpr int BLOCK_FRAMES = 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool write_page(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}

}  // namespace

bool write_ogg_vorbis(const std::string& path, const std::vector<float>& interleaved, int channels, int rate,
                      float quality) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, SERIAL);

    // A failed write turns this false and stops further writes, but encoding runs on to the end so
    // that the clear calls below are still reached.
    bool ok = true;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing forces the three header packets out now, since Vorbis requires audio data to start
    // on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) ok = ok && write_page(file.get(), page);

    // Integer division drops an incomplete last frame: 7 floats in stereo give 3 frames.
    const long frames = long(interleaved.size()) / channels;
    long at = 0;
    bool ended = false;
    while (!ended) {
        // With 2500 frames the passes take 1024, 1024 and 452, and the fourth gets 0, which takes
        // the end-of-stream branch.
        long count = std::min<long>(BLOCK_FRAMES, frames - at);
        if (count <= 0) {
            // A count of zero tells libvorbis that the input is over, so it releases its remaining
            // blocks and marks the last packet as end of stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[size_t((at + i) * channels + c)];
            vorbis_analysis_wrote(&dsp, int(count));
            at += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            // One block need not yield exactly one packet, nor one packet one page, so each stage
            // is drained in its own loop.
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    ok = ok && write_page(file.get(), page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        if (count <= 0 && !ended) {
            // Everything was handed over; flush what is left.
            while (ogg_stream_flush(&stream, &page) != 0) ok = ok && write_page(file.get(), page);
            ended = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

}  // namespace assetgen
