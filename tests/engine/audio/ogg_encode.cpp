/*
 * Runs the libvorbis encoder over one mono signal and gathers the resulting Ogg pages in a byte
 * vector. Three header packets go first, then the audio packets, each pushed into the Ogg stream
 * and drawn out as pages for append_page to copy. The libvorbis objects build on one another, so
 * they are set up from info to block and cleared in reverse.
 */
#include "ogg_encode.h"

#include <vorbis/vorbisenc.h>

namespace tvtest {

namespace {
void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> encode_ogg_mono(const std::vector<float>& samples, int rate) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder refuses give an empty vector.
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.5f) != 0) return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);

    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing closes the header pages, because Vorbis audio must begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) append_page(out, page);

    float** buffer = vorbis_analysis_buffer(&dsp, int(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) buffer[0][i] = samples[i];
    vorbis_analysis_wrote(&dsp, int(samples.size()));
    // A count of zero marks the end of the input, which lets the last blocks come out.
    vorbis_analysis_wrote(&dsp, 0);

    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
        }
    }
    while (ogg_stream_flush(&stream, &page)) append_page(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace tvtest
