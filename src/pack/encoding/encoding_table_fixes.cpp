#include "pack/encoding/encoding_table_fixes.h"

#include <array>
#include <cstring>
#include <utility>

namespace varneth::pack {
namespace {

constexpr char32_t kUndefined = 0xFFFD;

// ICU 72's private-use reading of a GB18030 code, and Unicode's character for it.
constexpr std::array<std::pair<char32_t, char32_t>, 24> kGb18030Moved{{
    {0xE78D, 0xFE10},  {0xE78E, 0xFE12},  {0xE78F, 0xFE11},  {0xE790, 0xFE13}, {0xE791, 0xFE14},
    {0xE792, 0xFE15},  {0xE793, 0xFE16},  {0xE794, 0xFE17},  {0xE795, 0xFE18}, {0xE796, 0xFE19},
    {0xE816, 0x20087}, {0xE817, 0x20089}, {0xE818, 0x200CC}, {0xE81E, 0x9FB4}, {0xE826, 0x9FB5},
    {0xE82B, 0x9FB6},  {0xE82C, 0x9FB7},  {0xE831, 0x215D7}, {0xE832, 0x9FB8}, {0xE83B, 0x2298F},
    {0xE843, 0x9FB9},  {0xE854, 0x9FBA},  {0xE855, 0x241FE}, {0xE864, 0x9FBB},
}};

// ICU's Shift_JIS and 437 read byte 0x1A as U+001C, 0x1C as U+007F and 0x7F as U+001A.
constexpr std::array<std::pair<char32_t, char32_t>, 3> kIbmControls{{
    {0x1C, 0x1A},
    {0x7F, 0x1C},
    {0x1A, 0x7F},
}};
constexpr std::array<std::pair<char32_t, char32_t>, 4> kCp437Differences{{
    {0x1C, 0x1A},
    {0x7F, 0x1C},
    {0x1A, 0x7F},
    {0x03BC, 0x00B5},
}};

bool IsPrivateUse(char32_t c) {
    return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

bool IsC1Control(char32_t c) {
    return c >= 0x80 && c <= 0x9F;
}

template <std::size_t N>
char32_t Swap(const std::array<std::pair<char32_t, char32_t>, N>& pairs, char32_t c, bool forward) {
    for (const auto& [icu, ours] : pairs) {
        if (c == (forward ? icu : ours))
            return forward ? ours : icu;
    }
    return c;
}

}  // namespace

TableFix TableFixFor(const char* icuName) {
    static constexpr std::pair<const char*, TableFix> kFixes[] = {
        {"GB18030", TableFix::Gb18030},
        {"windows-932", TableFix::ShiftJis},
        {"ibm-437", TableFix::Cp437},
        {"windows-950", TableFix::NoPrivateUse},
        {"windows-949", TableFix::NoPrivateUse},
        {"windows-1252", TableFix::NoC1Controls},
    };
    for (const auto& [name, fix] : kFixes) {
        if (std::strcmp(name, icuName) == 0)
            return fix;
    }
    return TableFix::None;
}

char32_t FixDecoded(TableFix fix, char32_t c) {
    switch (fix) {
        case TableFix::None:
            return c;
        case TableFix::Gb18030:
            return Swap(kGb18030Moved, c, true);
        case TableFix::ShiftJis:
            return IsC1Control(c) ? kUndefined : Swap(kIbmControls, c, true);
        case TableFix::Cp437:
            return Swap(kCp437Differences, c, true);
        case TableFix::NoPrivateUse:
            return IsPrivateUse(c) || IsC1Control(c) ? kUndefined : c;
        case TableFix::NoC1Controls:
            return IsC1Control(c) ? kUndefined : c;
    }
    return c;
}

char32_t FixForEncoding(TableFix fix, char32_t c) {
    switch (fix) {
        case TableFix::None:
            return c;
        case TableFix::Gb18030:
            // Written at the two bytes GB18030 has always had for them, as glibc writes them; both
            // those and ICU 72's four-byte forms read back as the character. The private-use code
            // points themselves have no bytes left that read back as them: no place, as in glibc.
            for (const auto& [icu, ours] : kGb18030Moved) {
                if (c == icu)
                    return kUndefined;
            }
            return Swap(kGb18030Moved, c, false);
        case TableFix::ShiftJis:
            return IsC1Control(c) ? kUndefined : Swap(kIbmControls, c, false);
        case TableFix::Cp437:
            return Swap(kCp437Differences, c, false);
        case TableFix::NoPrivateUse:
            return IsPrivateUse(c) || IsC1Control(c) ? kUndefined : c;
        case TableFix::NoC1Controls:
            return IsC1Control(c) ? kUndefined : c;
    }
    return c;
}

}  // namespace varneth::pack
