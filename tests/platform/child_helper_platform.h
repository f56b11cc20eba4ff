#pragma once
// What the child helper does differently by platform, each side in a file of its own: its standard
// streams carry bytes as written (Windows' C runtime would turn "\n" into "\r\n"), and it starts a
// copy of itself that outlives it holding its output streams (fork and exec on POSIX, _spawn on
// Windows, where the copy joins the helper's job); it can turn a deaf ear to the CPU limit's
// warning signal (POSIX only: Windows ends a job at its limit without one).
void UseBinaryStreams();
void IgnoreCpuLimitWarning();
void StartInBackground(const char* self, const char* mode);
