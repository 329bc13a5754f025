// Conversions between the name encodings found in LZH headers and UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace unlha {

bool isValidUtf8(std::string_view s);

// Text fit for a terminal or a log line: control characters (C0, DEL and C1) and bytes
// that are not UTF-8 are shown escaped: \n, \r, \t, else \xHH for each byte. Everything
// else, "\" included, is kept as it is.
std::string escapeControls(std::string_view s);

// UTF-8 to UTF-16LE bytes; nullopt when s is not valid UTF-8.
std::optional<std::string> utf8ToUtf16le(std::string_view s);

// UTF-16LE bytes to UTF-8; nullopt on an odd length or unpaired surrogates.
std::optional<std::string> utf16leToUtf8(std::string_view bytes);
// The same, appended to out; false (out holding part of the text) where that gives nullopt.
bool appendUtf16leAsUtf8(std::string& out, std::string_view bytes);

// A name stored without a code page, as read: UTF-8 as it is, else Shift-JIS (CP932, as
// Windows archivers write) where the bytes are valid CP932, else the very bytes.
std::string decodeUnmarkedName(std::string_view bytes);

// The same for each '/'-separated component of a path.
std::string decodeUnmarkedPath(std::string_view path);

// Bytes in Windows code page `codePage` (932 = Shift-JIS, 65001 = UTF-8, ...) to UTF-8,
// through iconv for anything but UTF-8; nullopt when the bytes do not convert.
std::optional<std::string> codePageToUtf8(std::string_view bytes, std::uint32_t codePage);

}  // namespace unlha
