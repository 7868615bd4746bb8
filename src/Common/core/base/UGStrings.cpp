/*
 * Small text helpers used across the engine: printf-style formatting, ASCII case folding and
 * trimming, the FNV-1a hash, UTF-8 encoding and bounded quoting of data for error messages.
 * FormatFloat is built on Format, and the case-insensitive comparisons are built on LowerAscii.
 */
#include "UGStrings.h"

#include <algorithm>

#include <cstdio>
#include <vector>

namespace qm {

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures the output. args is copied because one vsnprintf call uses up a
    // va_list, and the original is still needed for the second pass.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    // A negative length (a formatting error) and an empty result both give "".
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        result.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return result;
}

uint64_t HashBytes64(std::string_view bytes, uint64_t hash) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001B3u;
    }
    return hash;
}

std::string LowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, so strings of unequal length return without either side being
    // lower-cased.
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string FormatFloat(double value, int decimals) {
    std::string text = Format("%.*f", decimals, value);
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes: the lead byte carries cp >> 6 under the 0xC0 marker, and the continuation
        // byte carries the low six bits under 0x80.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string QuotedExcerpt(std::string_view text, size_t position, size_t limit) {
    if (text.size() <= limit) {
        return "\"" + std::string(text) + "\"";
    }
    // The window stands around the position where it can, else against the end of the text.
    const size_t start = std::min(position > limit / 2 ? position - limit / 2 : 0, text.size() - limit);
    return "\"" + std::string(start > 0 ? "..." : "") + std::string(text.substr(start, limit)) +
           (start + limit < text.size() ? "..." : "") + "\" (" + std::to_string(text.size()) + " bytes)";
}

} // namespace qm
