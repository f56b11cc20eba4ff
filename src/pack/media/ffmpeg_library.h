#pragma once
// Where FFmpeg's libraries come from. On Linux the first video opened opens them, rather than the
// system loading them before main: Debian's FFmpeg brings some 140 libraries of its own (every
// codec, network and device library it was built with), and mapping them cost every run of
// varneth-pack about 60 ms, a listing of a pack six times what it cost without them. The FFmpeg
// functions this layer calls are defined by ffmpeg_library_dlopen.cpp, which forwards each to the
// library once it is open. On Windows the program's own FFmpeg, four DLLs of only what it reads,
// is linked as usual (ffmpeg_library_linked.cpp).
namespace varneth::pack::media {

// Whether FFmpeg's libraries are there to use, opening them if need be. Nothing calls into them
// before this has said yes.
bool FfmpegLoaded();

}  // namespace varneth::pack::media
