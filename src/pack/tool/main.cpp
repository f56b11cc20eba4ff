// varneth-pack: the pack library for scripts. It never reads standard input and never asks for a
// passphrase; results go to standard output, messages and progress to standard error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "capped_self.h"
#include "child_commands.h"
#include "commands.h"
#include "console.h"
#include "episode_commands.h"
#include "pack/system/files_by_name.h"
#include "pack/system/utf8_path.h"
#include "sync_command.h"

namespace {

// Printed to standard output for --help, and to standard error after an unknown command or when no
// command is given.
constexpr const char* kUsage =
    "usage: varneth-pack [--no-limits] COMMAND ...\n"
    "       varneth-pack FILE (the same as list FILE)\n"
    "       varneth-pack sniff FILE\n"
    "       varneth-pack list [--json] [--names-encoding auto|utf-8|gb18030|big5|cp437] FILE\n"
    "       varneth-pack match [--json] [CONVERSION...] PACK FOLDER\n"
    "       varneth-pack extract FILE --to DIR [--entry PATH]... [--id ID]...\n"
    "                    [--for-video VIDEO] [--keep-folders] [--overwrite]\n"
    "                    [--names-encoding ENC] [--sync] [CONVERSION...]\n"
    "       varneth-pack extract FILE --episodes FOLDER [--overwrite] [--sync] [CONVERSION...]\n"
    "conversion, applied to every subtitle written:\n"
    "       --encoding keep|utf8|utf8-bom|gb18030  --script keep|simplified|traditional\n"
    "       --format keep|srt  --lines both|chinese|english|japanese  --shift MS  --fps FROM:TO\n"
    "       --content dialogue|all (what an SRT keeps: dialogue and songs, the default, or\n"
    "       every sign and effect too)\n"
    "       --tags chs|iso (the language tags of names made for a video)\n"
    "       frame rates: 23.976, 24, 25, 29.97, 30\n"
    "match prints which subtitle goes beside which video and writes nothing\n"
    "       varneth-pack sync [--json] [--audio-track N] [--no-text-track] [--force]\n"
    "                    SUBTITLE VIDEO [--to OUT [--overwrite]] [--dry-run]\n"
    "sync moves the subtitle onto the video's own English text track, else its speech: it prints\n"
    "       the map and the fit and writes the retimed subtitle (to OUT, else beside the video,\n"
    "       named for it); a fit refused (another episode, too little gain) writes nothing unless\n"
    "       --force, with status 12. extract --sync does the same for each subtitle it names for\n"
    "       a video (--for-video, --episodes)\n"
    "       varneth-pack read FILE --id ID [--max-bytes N]\n"
    "       varneth-pack languages [--names-encoding ENC] FILE\n"
    "       varneth-pack run-plan PLAN.json [--progress-json]\n"
    "exit status: 0 done, 1 read or write error, 2 usage, 3 encrypted, 4 damaged or truncated,\n"
    "             5 unsupported format, 6 a limit reached, 7 disk full, 8 no permission,\n"
    "             9 cancelled, 10 not found, 11 too costly to read (out of memory),\n"
    "             12 sync refused\n"
    "limits: a pack is read with at most 512 MB of memory, 20 s of CPU and of wall time for a "
    "look,\n"
    "        60 s of CPU and 120 s of wall time for an extraction; past them the status is 11.\n"
    "        A sync is read with 384 MB and 64 MB an hour of the video, 30 s of CPU and a minute\n"
    "        an hour, a minute of wall time and ten minutes an hour.\n"
    "        --no-limits lifts them, for a pack you trust.\n";

// Parses the command line in three stages: leading program flags, then the command word, then
// dispatch. When limits apply, any command that reads a pack goes to RunCapped instead of the
// handlers below, so those handlers run only commands that read no pack, or any command under
// --no-limits. The return value is the process exit status.
int Run(int argc, char** argv) {
    varneth::pack::tool::PrepareStandardStreams();
    std::vector<std::string> args = varneth::pack::tool::Utf8Arguments(argc, argv);
    // No arguments at all is a usage error, with the text on standard error; an explicit --help or
    // -h is a request, so it returns 0 with the text on standard output.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? varneth::pack::kUsageStatus : 0;
    }
    namespace tool = varneth::pack::tool;
    // Only flags before the command are program flags, in any order and any number of times; the
    // same words after the command stay in its arguments.
    bool limited = true;
    while (!args.empty() &&
           (args[0] == tool::kNoLimitsFlag || args[0] == tool::kProgressToParentFlag)) {
        if (args[0] == tool::kNoLimitsFlag) {
            limited = false;
        } else {
            tool::SendProgressToParent();
        }
        args.erase(args.begin());
    }
    // Flags with no command, such as --no-limits alone, are a usage error.
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return varneth::pack::kUsageStatus;
    }
    // The command word is copied before it is erased, so args then holds only the command's own
    // arguments.
    std::string command = args[0];
    args.erase(args.begin());
    // A pack dropped on the program arrives as its path alone: it is listed, under the same caps
    // as any listing. Only an existing file that names no command is taken so, so that a mistyped
    // command still says it is unknown.
    if (!tool::ReadsAPack(command) && args.empty() &&
        varneth::pack::native::LookAtFile(varneth::pack::PathFromUtf8(command)).regular) {
        // For example `varneth-pack show.rar` with an existing show.rar becomes `list show.rar`,
        // while `varneth-pack show.rar --json` is not rewritten because more arguments follow.
        args = {command};
        command = "list";
    }
    // The rewrite above runs first, so a pack given by its path alone is capped whenever list
    // counts as reading a pack.
    if (limited && tool::ReadsAPack(command)) {
        return tool::RunCapped(command, args);
    }
    if (command == "sniff") {
        return varneth::pack::tool::Sniff(args);
    }
    if (command == "list") {
        return varneth::pack::tool::List(args);
    }
    if (command == "match") {
        return varneth::pack::tool::Match(args);
    }
    if (command == "extract") {
        return varneth::pack::tool::Extract(args);
    }
    if (command == "sync") {
        return varneth::pack::tool::Sync(args);
    }
    if (command == "video-length") {
        return varneth::pack::tool::VideoLength(args);
    }
    // Commands not handled above are offered to RunChildCommand, whose result says whether it knew
    // the command and whose status argument carries what it returned.
    if (int status = 0; varneth::pack::tool::RunChildCommand(command, args, status)) {
        return status;
    }
    // Only a name that nothing above accepted gets here; the usage text follows the error.
    std::fprintf(stderr, "varneth-pack: unknown command \"%s\"\n%s", command.c_str(), kUsage);
    return varneth::pack::kUsageStatus;
}

}  // namespace

// The status is kept and returned only after HoldOwnConsoleUntilAKey, which runs whatever Run
// returned.
int main(int argc, char** argv) {
    const int status = Run(argc, argv);
    varneth::pack::tool::HoldOwnConsoleUntilAKey();
    return status;
}
