// Linux: FFmpeg's four libraries opened with dlopen on first use, and the FFmpeg functions that
// this layer calls defined here as forwarders to them. Only the functions the layer uses are
// forwarded; a new call into FFmpeg needs its line in the list below, or the program fails to link.
// Each line's parameters must be the header's: a definition that differs does not compile.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "pack/media/ffmpeg_library.h"

namespace {

// Indexes into kSonames and into the handle array in Ffmpeg(). Each line of the function list
// names its library by one of these, so dlsym looks the function up in that library's own handle.
// kLibraryCount sizes both arrays and bounds the loop that opens them.
enum Library { kAvutil, kSwresample, kAvcodec, kAvformat, kLibraryCount };

// Macro arguments are expanded before they are substituted unless they meet #. Because
// VARNETH_SONAME passes major on through this second macro, it is the version number that is
// stringized, not the macro's name.
#define VARNETH_STRING(x) #x
// Adjacent string literals join into one, so if LIBAVUTIL_VERSION_MAJOR were 59, the first entry
// would be the single literal "libavutil.so.59" at compile time.
#define VARNETH_SONAME(name, major) "lib" name ".so." VARNETH_STRING(major)
// In the order they need each other. The major versions are the headers': a library of another
// major version has another interface and is not opened.
constexpr const char* kSonames[kLibraryCount] = {
    VARNETH_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    VARNETH_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    VARNETH_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    VARNETH_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};

// X(library, result, name, parameters, arguments)
#define VARNETH_FFMPEG_FUNCTIONS(X)                                                                \
    X(kAvutil, enum AVChannel, av_channel_layout_channel_from_index,                               \
      (const AVChannelLayout* layout, unsigned int index), (layout, index))                        \
    X(kAvutil, int, av_channel_layout_compare,                                                     \
      (const AVChannelLayout* a, const AVChannelLayout* b), (a, b))                                \
    X(kAvutil, int, av_channel_layout_copy, (AVChannelLayout * to, const AVChannelLayout* from),   \
      (to, from))                                                                                  \
    X(kAvutil, void, av_channel_layout_default, (AVChannelLayout * layout, int channels),          \
      (layout, channels))                                                                          \
    X(kAvutil, int, av_channel_layout_index_from_channel,                                          \
      (const AVChannelLayout* layout, enum AVChannel channel), (layout, channel))                  \
    X(kAvutil, void, av_channel_layout_uninit, (AVChannelLayout * layout), (layout))               \
    X(kAvutil, void, av_dict_free, (AVDictionary * *dictionary), (dictionary))                     \
    X(kAvutil, AVDictionaryEntry*, av_dict_get,                                                    \
      (const AVDictionary* dictionary, const char* key, const AVDictionaryEntry* previous,         \
       int flags),                                                                                 \
      (dictionary, key, previous, flags))                                                          \
    X(kAvutil, int, av_dict_set,                                                                   \
      (AVDictionary * *dictionary, const char* key, const char* value, int flags),                 \
      (dictionary, key, value, flags))                                                             \
    X(kAvutil, int, av_dict_set_int,                                                               \
      (AVDictionary * *dictionary, const char* key, int64_t value, int flags),                     \
      (dictionary, key, value, flags))                                                             \
    X(kAvutil, AVFrame*, av_frame_alloc, (void), ())                                               \
    X(kAvutil, void, av_frame_free, (AVFrame * *frame), (frame))                                   \
    X(kAvutil, void, av_frame_unref, (AVFrame * frame), (frame))                                   \
    X(kAvutil, void, av_free, (void* memory), (memory))                                            \
    X(kAvutil, void, av_freep, (void* pointer), (pointer))                                         \
    X(kAvutil, void, av_log_set_level, (int level), (level))                                       \
    X(kAvutil, void*, av_malloc, (size_t size), (size))                                            \
    X(kAvutil, int, av_match_list, (const char* name, const char* list, char separator),           \
      (name, list, separator))                                                                     \
    X(kAvutil, void, av_max_alloc, (size_t most), (most))                                          \
    X(kAvutil, int64_t, av_rescale_q, (int64_t value, AVRational from, AVRational to),             \
      (value, from, to))                                                                           \
    X(kAvutil, int, av_strerror, (int code, char* text, size_t size), (code, text, size))          \
    X(kSwresample, int, swr_alloc_set_opts2,                                                       \
      (struct SwrContext * *context, AVChannelLayout * outLayout, enum AVSampleFormat outFormat,   \
       int outRate, AVChannelLayout* inLayout, enum AVSampleFormat inFormat, int inRate,           \
       int logOffset, void* logContext),                                                           \
      (context, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, logContext)) \
    X(kSwresample, int, swr_convert,                                                               \
      (struct SwrContext * context, uint8_t * *out, int outCount, const uint8_t** in,              \
       int inCount),                                                                               \
      (context, out, outCount, in, inCount))                                                       \
    X(kSwresample, void, swr_free, (struct SwrContext * *context), (context))                      \
    X(kSwresample, int64_t, swr_get_delay, (struct SwrContext * context, int64_t base),            \
      (context, base))                                                                             \
    X(kSwresample, int, swr_get_out_samples, (struct SwrContext * context, int inSamples),         \
      (context, inSamples))                                                                        \
    X(kSwresample, int, swr_init, (struct SwrContext * context), (context))                        \
    X(kSwresample, int, swr_set_matrix,                                                            \
      (struct SwrContext * context, const double* matrix, int stride), (context, matrix, stride))  \
    X(kAvcodec, int, av_codec_is_decoder, (const AVCodec* codec), (codec))                         \
    X(kAvcodec, const AVCodec*, av_codec_iterate, (void** state), (state))                         \
    X(kAvcodec, AVPacket*, av_packet_alloc, (void), ())                                            \
    X(kAvcodec, void, av_packet_free, (AVPacket * *packet), (packet))                              \
    X(kAvcodec, void, av_packet_unref, (AVPacket * packet), (packet))                              \
    X(kAvcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))          \
    X(kAvcodec, int, avcodec_decode_subtitle2,                                                     \
      (AVCodecContext * context, AVSubtitle * subtitle, int* got, AVPacket* packet),               \
      (context, subtitle, got, packet))                                                            \
    X(kAvcodec, const AVCodecDescriptor*, avcodec_descriptor_get, (enum AVCodecID id), (id))       \
    X(kAvcodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))                   \
    X(kAvcodec, void, avcodec_free_context, (AVCodecContext * *context), (context))                \
    X(kAvcodec, const char*, avcodec_get_name, (enum AVCodecID id), (id))                          \
    X(kAvcodec, int, avcodec_open2,                                                                \
      (AVCodecContext * context, const AVCodec* codec, AVDictionary** options),                    \
      (context, codec, options))                                                                   \
    X(kAvcodec, int, avcodec_parameters_to_context,                                                \
      (AVCodecContext * context, const AVCodecParameters* parameters), (context, parameters))      \
    X(kAvcodec, int, avcodec_receive_frame, (AVCodecContext * context, AVFrame * frame),           \
      (context, frame))                                                                            \
    X(kAvcodec, int, avcodec_send_packet, (AVCodecContext * context, const AVPacket* packet),      \
      (context, packet))                                                                           \
    X(kAvcodec, void, avsubtitle_free, (AVSubtitle * subtitle), (subtitle))                        \
    X(kAvformat, int, av_probe_input_buffer2,                                                      \
      (AVIOContext * io, const AVInputFormat** format, const char* url, void* logContext,          \
       unsigned int offset, unsigned int most),                                                    \
      (io, format, url, logContext, offset, most))                                                 \
    X(kAvformat, int, av_read_frame, (AVFormatContext * format, AVPacket * packet),                \
      (format, packet))                                                                            \
    X(kAvformat, AVFormatContext*, avformat_alloc_context, (void), ())                             \
    X(kAvformat, void, avformat_close_input, (AVFormatContext * *format), (format))                \
    X(kAvformat, int, avformat_find_stream_info,                                                   \
      (AVFormatContext * format, AVDictionary * *options), (format, options))                      \
    X(kAvformat, int, avformat_open_input,                                                         \
      (AVFormatContext * *format, const char* url, const AVInputFormat* container,                 \
       AVDictionary** options),                                                                    \
      (format, url, container, options))                                                           \
    X(kAvformat, AVIOContext*, avio_alloc_context,                                                 \
      (unsigned char* buffer, int size, int writable, void* opaque,                                \
       int (*read)(void*, uint8_t*, int), int (*write)(void*, uint8_t*, int),                      \
       int64_t (*seek)(void*, int64_t, int)),                                                      \
      (buffer, size, writable, opaque, read, write, seek))                                         \
    X(kAvformat, void, avio_context_free, (AVIOContext * *io), (io))

// One pointer per line of the list. Each has exactly the type of the header's declaration,
// decltype(&::name), which is why a signature that differs fails to compile. Every pointer starts
// null.
struct Functions {
// The struct's expansion of the list: only the name column is used, and the library and signature
// columns are ignored here.
#define VARNETH_FFMPEG_POINTER(library, result, name, parameters, arguments) \
    decltype(&::name) name = nullptr;
    // Expands to one pointer member for every function in the list.
    VARNETH_FFMPEG_FUNCTIONS(VARNETH_FFMPEG_POINTER)
#undef VARNETH_FFMPEG_POINTER
};

// Filled once: all of the functions, or none when a library or one of them is missing. The
// libraries stay open for the life of the process.
const Functions& Ffmpeg() {
    // The set the forwarders read. It stays all null until the lambda below copies in a complete
    // set, and it is never written after that.
    static Functions functions;
    // The lambda runs exactly once, even when several threads open videos at the same moment; the
    // others wait until it ends, so no thread sees a half-filled set. An early return counts as
    // done too, so a failed load is never tried again in this process, and FfmpegLoaded keeps
    // saying no.
    static std::once_flag once;
    std::call_once(once, [] {
        // One handle per library, in the order of the Library enum, so each list line's library
        // column selects its handle.
        void* libraries[kLibraryCount] = {};
        for (int i = 0; i < kLibraryCount; ++i) {
            // RTLD_NOW resolves each library's own needs while it opens, so a library that lacks
            // something it needs fails here and not at some later call. RTLD_LOCAL keeps the
            // library's symbols out of the global scope used to resolve later loads.
            libraries[i] = dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
            // On the first library that cannot be opened, the lambda ends with functions still all
            // null.
            if (libraries[i] == nullptr)
                return;
        }
        // The lookups go into a local copy first, so the shared set is written once, and only when
        // it is whole.
        Functions found;
        // Stays true only while every lookup so far has found its symbol.
        bool complete = true;
// For each line of the list: look the name, as a string, up in that line's library, cast the
// result to the header's pointer type, and note whether it was found.
#define VARNETH_FFMPEG_FIND(library, result, name, parameters, arguments)                  \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(libraries[library], #name)); \
    complete = complete && found.name != nullptr;
        // Expands to one lookup for every function in the list.
        VARNETH_FFMPEG_FUNCTIONS(VARNETH_FFMPEG_FIND)
#undef VARNETH_FFMPEG_FIND
        if (complete)
            functions = found;
    });
    // A reference to the static. After call_once has finished it never changes again, so callers
    // read it without a lock.
    return functions;
}

}  // namespace

namespace varneth::pack::media {

// The set is either whole or all null, so one member being set means every forwarder has its
// pointer. The first call is also the one that opens the libraries.
bool FfmpegLoaded() {
    return Ffmpeg().avformat_open_input != nullptr;
}

}  // namespace varneth::pack::media

// The media layer calls none of these before FfmpegLoaded() has said yes; a call without the
// libraries is a fault of this program, and it stops at once rather than go on with a null.
extern "C" {
// Each forwarder has the FFmpeg function's own name, result and parameters, with C linkage, so the
// media layer's calls link to it. It fetches the pointer through Ffmpeg(), which opens the
// libraries if no call has yet, and calls it with the same arguments. For av_free this becomes
// void av_free(void* memory) { … return f (memory); }. Returning a void expression is allowed in
// C++.
#define VARNETH_FFMPEG_FORWARDER(library, result, name, parameters, arguments) \
    result name parameters {                                                   \
        const auto f = Ffmpeg().name;                                          \
        if (f == nullptr)                                                      \
            std::abort();                                                      \
        return f arguments;                                                    \
    }
// Expands to a definition for every function in the list.
VARNETH_FFMPEG_FUNCTIONS(VARNETH_FFMPEG_FORWARDER)
#undef VARNETH_FFMPEG_FORWARDER
}
