// Windows: FFmpeg is linked with the program and loaded with it.
#include "pack/media/ffmpeg_library.h"

namespace varneth::pack::media {

bool FfmpegLoaded() {
    return true;
}

}  // namespace varneth::pack::media
