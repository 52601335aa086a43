// The per-user settings key as a small text file of typed values:
//   $XDG_CONFIG_HOME/<subkey path>   (default ~/.config/<subkey path>)
// where the subkey "Software\A\B" maps to the path A/B. A value is a line
//   "Name"=dword:0000002a          a 4-byte integer, in hexadecimal
//   "Name"=hex(N):2a,00,...        any other value: its type number and bytes
//   "Name"=hex:2a,00               type 3 (binary), as .reg files write it
// with blanks allowed around the name, the '=', the value and each byte, and
// "dword:" and "hex" in any case. Lines end in LF, CRLF or CR alone. The
// file is UTF-8, or UTF-16 of either byte order when it begins with that
// byte-order mark (as registry editors export); a save writes it back in
// the encoding it was read in. Comments (';' or '#'), [section] lines and
// any line that is no value are skipped when reading and kept as they are
// when saving: a save rewrites the lines of the values it sets in place
// (name, indentation and line end kept), appends the values the file lacks,
// and leaves every other byte alone. Reading never writes; a file in which
// no line is a value is read as empty, and the reader says so.
//
// Nothing here throws: paths and text live in fixed buffers, and the key,
// the one allocation, fails as a failure result.
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace {

// Four settings take some hundred bytes; anything far larger is not ours.
// A save never makes the file larger than this, so that it stays readable.
constexpr size_t MAX_FILE_BYTES = 64 * 1024;
// Two bytes of UTF-16 take at most three of UTF-8.
constexpr size_t MAX_TEXT_BYTES = MAX_FILE_BYTES / 2 * 3;
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
constexpr size_t BYTE_ORDER_MARK_BYTES = sizeof BYTE_ORDER_MARK - 1;
constexpr char UTF16_LE_MARK[] = "\xFF\xFE", UTF16_BE_MARK[] = "\xFE\xFF";
constexpr size_t UTF16_MARK_BYTES = 2;
constexpr uint32_t TYPE_BINARY = 3;
// The kernel follows no more links than this in one path either.
constexpr int MAX_LINKS = 40;
constexpr char NOT_REGULAR[] = "Not a regular file";

using Path = char[PATH_MAX];

template <size_t N>
void CopyText(char (&to)[N], const char* from)
{
    // A text cut short says so.
    if (size_t(std::snprintf(to, N, "%s", from)) >= N)
        std::memcpy(to + N - 4, "...", 4);
}

void Fail(SettingsFailure* failure, const char* place, const char* reason)
{
    if (!failure)
        return;
    CopyText(failure->place, place);
    CopyText(failure->reason, reason);
}

void Fail(SettingsFailure* failure, const char* place, int error)
{
    Fail(failure, place, std::strerror(error));
}

// ---- Where the file is ---------------------------------------------------------

// "Software\Grommetworks\KBRWL" → "<config>/Grommetworks" and
// "<config>/Grommetworks/KBRWL". Null, or why not, with as much of the
// path as is known in file.
const char* FindSettingsFile(const char* subkey, Path& folder, Path& file)
{
    constexpr char ROOT[] = "Software\\";
    const char* relative = std::strncmp(subkey, ROOT, sizeof ROOT - 1) == 0 ? subkey + sizeof ROOT - 1 : subkey;
    CopyText(file, relative);
    if (!*relative || std::strstr(relative, ".."))
        return "Not a settings key";
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const char* base = std::getenv("XDG_CONFIG_HOME");
    const char* below = "";
    if (!base || base[0] != '/') {
        base = std::getenv("HOME");
        if (!base || base[0] != '/') {
            const passwd* user = getpwuid(getuid());
            base = user ? user->pw_dir : nullptr;
        }
        if (!base)
            return "There is no home folder to keep settings in";
        below = "/.config";
    }
    const int length = std::snprintf(file, sizeof file, "%s%s/%s", base, below, relative);
    if (length < 0 || size_t(length) >= sizeof file)
        return std::strerror(ENAMETOOLONG);
    for (char* c = file + std::strlen(base) + std::strlen(below); *c; ++c)
        if (*c == '\\')
            *c = '/';
    std::memcpy(folder, file, sizeof folder);
    *std::strrchr(folder, '/') = '\0';
    return nullptr;
}

// Each missing folder of the path, for the user alone. 0, or the error.
int MakeFolders(Path& folder)
{
    for (char* slash = std::strchr(folder + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash)
            *slash = '\0';
        const int made = mkdir(folder, 0700);
        const int error = errno;
        if (slash)
            *slash = '/';
        if (made != 0 && error != EEXIST)
            return error;
        if (!slash)
            break;
    }
    struct stat info {};
    if (stat(folder, &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// The file a save replaces: the settings file, or where its symbolic links
// lead, so that a link stays a link and its target takes the new text. A
// link to nothing yet leads to the file a save creates. 0, or the error.
int FindSaveTarget(const Path& file, Path& target)
{
    std::memcpy(target, file, sizeof target);
    for (int links = 0;; ++links) {
        struct stat info {};
        if (lstat(target, &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode))
            return 0;
        if (links == MAX_LINKS)
            return ELOOP;
        Path link;
        const ssize_t length = readlink(target, link, sizeof link);
        if (length < 0)
            return errno;
        if (size_t(length) >= sizeof link)
            return ENAMETOOLONG;
        link[length] = '\0';
        // A relative link is relative to the folder that holds it.
        const size_t folder = link[0] == '/' ? 0 : size_t(std::strrchr(target, '/') - target) + 1;
        if (folder + size_t(length) >= sizeof target)
            return ENAMETOOLONG;
        std::memcpy(target + folder, link, size_t(length) + 1);
    }
}

}  // namespace

enum class Encoding { Utf8, Utf16Le, Utf16Be };

struct SettingsKey {
    Path target;                    // the file a save replaces
    char file[MAX_FILE_BYTES + 1];  // the file's bytes, as read or as encoded for a save
    size_t fileBytes = 0;
    Encoding encoding = Encoding::Utf8;
    // The file as UTF-8 text without a UTF-16 byte-order mark, then as it
    // will be saved; a lone surrogate of UTF-16 is kept as its own
    // three-byte sequence, so that a save gives it back unchanged.
    char text[MAX_TEXT_BYTES + 1];
    size_t length = 0;
    bool writable = false;
    bool existed = false;  // a save keeps the mode of the file it replaces
    mode_t mode = 0;
    bool failed = false;  // a value could not be set: nothing is saved
};

namespace {

// ---- Reading ---------------------------------------------------------------------

enum class FileState { Read, Missing, Refused };

constexpr char NOT_UTF16[] = "The file begins as UTF-16 but has an odd number of bytes";

uint32_t Utf16Unit(const char* at, Encoding encoding)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(at);
    return encoding == Encoding::Utf16Le ? uint32_t(bytes[0] | bytes[1] << 8) : uint32_t(bytes[0] << 8 | bytes[1]);
}

bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// Appends the code point as UTF-8 (surrogates as three bytes, like any
// other code point below 0x10000).
size_t PutUtf8(uint32_t point, char* out)
{
    if (point < 0x80) {
        out[0] = char(point);
        return 1;
    }
    if (point < 0x800) {
        out[0] = char(0xC0 | point >> 6);
        out[1] = char(0x80 | (point & 0x3F));
        return 2;
    }
    if (point < 0x10000) {
        out[0] = char(0xE0 | point >> 12);
        out[1] = char(0x80 | (point >> 6 & 0x3F));
        out[2] = char(0x80 | (point & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | point >> 18);
    out[1] = char(0x80 | (point >> 12 & 0x3F));
    out[2] = char(0x80 | (point >> 6 & 0x3F));
    out[3] = char(0x80 | (point & 0x3F));
    return 4;
}

// The key's file, after its byte-order mark, as text. False when UTF-16
// has an odd number of bytes.
bool DecodeFile(SettingsKey* key)
{
    const bool littleEndian = key->fileBytes >= UTF16_MARK_BYTES && std::memcmp(key->file, UTF16_LE_MARK, 2) == 0;
    const bool bigEndian = key->fileBytes >= UTF16_MARK_BYTES && std::memcmp(key->file, UTF16_BE_MARK, 2) == 0;
    if (!littleEndian && !bigEndian) {
        key->encoding = Encoding::Utf8;
        std::memcpy(key->text, key->file, key->fileBytes);
        key->length = key->fileBytes;
        return true;
    }
    key->encoding = littleEndian ? Encoding::Utf16Le : Encoding::Utf16Be;
    if (key->fileBytes % 2 != 0)
        return false;
    key->length = 0;
    for (size_t at = UTF16_MARK_BYTES; at < key->fileBytes; at += 2) {
        uint32_t point = Utf16Unit(key->file + at, key->encoding);
        if (IsHighSurrogate(point) && at + 2 < key->fileBytes) {
            const uint32_t low = Utf16Unit(key->file + at + 2, key->encoding);
            if (IsLowSurrogate(low)) {
                point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        key->length += PutUtf8(point, key->text + key->length);
    }
    return true;
}

// The file's bytes that a span of the text takes: its own length in UTF-8,
// two bytes a unit in UTF-16.
size_t FileBytesOf(const SettingsKey* key, const char* text, size_t length)
{
    if (key->encoding == Encoding::Utf8)
        return length;
    size_t bytes = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto byte = uint8_t(text[i]);
        if ((byte & 0xC0) != 0x80)
            bytes += byte >= 0xF0 ? 4 : 2;
    }
    return bytes;
}

// The key's text as the file's bytes, in the encoding it was read in.
void EncodeFile(SettingsKey* key)
{
    if (key->encoding == Encoding::Utf8) {
        std::memcpy(key->file, key->text, key->length);
        key->fileBytes = key->length;
        return;
    }
    const bool littleEndian = key->encoding == Encoding::Utf16Le;
    std::memcpy(key->file, littleEndian ? UTF16_LE_MARK : UTF16_BE_MARK, UTF16_MARK_BYTES);
    key->fileBytes = UTF16_MARK_BYTES;
    const auto putUnit = [&](uint32_t unit) {
        key->file[key->fileBytes + (littleEndian ? 0 : 1)] = char(unit & 0xFF);
        key->file[key->fileBytes + (littleEndian ? 1 : 0)] = char(unit >> 8);
        key->fileBytes += 2;
    };
    for (size_t i = 0; i < key->length;) {
        const auto byte = uint8_t(key->text[i]);
        const size_t count = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        uint32_t point = count == 1 ? byte : byte & (0xFF >> (count + 1));
        for (size_t k = 1; k < count; ++k)
            point = point << 6 | (uint8_t(key->text[i + k]) & 0x3F);
        i += count;
        if (point < 0x10000) {
            putUnit(point);
        } else {
            putUnit(0xD800 + ((point - 0x10000) >> 10));
            putUnit(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
}

// The whole file, when it is a regular file of at most MAX_FILE_BYTES. A
// pipe would block the reader and a device may never end: neither is a
// settings file. Opened without waiting and judged by what was opened.
FileState ReadSettingsText(const char* file, SettingsKey* key, const char** reason)
{
    const int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        *reason = std::strerror(error);
        return error == ENOENT ? FileState::Missing : FileState::Refused;
    }
    struct stat info {};
    *reason = nullptr;
    if (fstat(fd, &info) != 0)
        *reason = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        *reason = std::strerror(EISDIR);
    else if (!S_ISREG(info.st_mode))
        *reason = NOT_REGULAR;
    else if (size_t(info.st_size) > MAX_FILE_BYTES)
        *reason = std::strerror(EFBIG);
    key->fileBytes = 0;
    key->length = 0;
    key->mode = info.st_mode & 07777;
    while (!*reason) {
        const ssize_t n = read(fd, key->file + key->fileBytes, sizeof key->file - key->fileBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            *reason = std::strerror(errno);
        if (n <= 0)
            break;
        key->fileBytes += size_t(n);
        if (key->fileBytes > MAX_FILE_BYTES)
            *reason = std::strerror(EFBIG);
    }
    close(fd);
    if (!*reason && !DecodeFile(key))
        *reason = NOT_UTF16;
    return *reason ? FileState::Refused : FileState::Read;
}

struct Span {
    const char* data = nullptr;
    size_t size = 0;
};

// One line of the text: [begin, end) without its line end; the next line
// starts at next.
struct Line {
    size_t begin = 0, end = 0, next = 0;
};

size_t FirstLine(const SettingsKey* key)
{
    const bool marked = key->encoding == Encoding::Utf8 && key->length >= BYTE_ORDER_MARK_BYTES &&
        std::memcmp(key->text, BYTE_ORDER_MARK, BYTE_ORDER_MARK_BYTES) == 0;
    return marked ? BYTE_ORDER_MARK_BYTES : 0;
}

// A line ends at LF, CRLF or a CR alone.
bool NextLine(const SettingsKey* key, size_t at, Line* line)
{
    if (at >= key->length)
        return false;
    size_t end = at;
    while (end < key->length && key->text[end] != '\n' && key->text[end] != '\r')
        ++end;
    line->begin = at;
    line->end = end;
    line->next = end;
    if (end < key->length)
        line->next += key->text[end] == '\r' && end + 1 < key->length && key->text[end + 1] == '\n' ? 2 : 1;
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One to eight hex digits and nothing else.
bool ParseNumber(const char* p, const char* end, uint32_t* number)
{
    if (p == end || end - p > 8)
        return false;
    *number = 0;
    for (; p < end; ++p) {
        const int digit = HexDigit(*p);
        if (digit < 0)
            return false;
        *number = *number << 4 | uint32_t(digit);
    }
    return true;
}

// A list of two-digit hex bytes separated by commas, possibly empty. With
// out given, decodes at most capacity bytes into it. *count is the number
// of bytes in the list.
bool DecodeBytes(Span data, uint8_t* out, size_t capacity, size_t* count)
{
    const char* p = data.data;
    const char* end = data.data + data.size;
    *count = 0;
    if (SkipBlanks(p, end) == end)
        return true;
    for (;;) {
        p = SkipBlanks(p, end);
        if (end - p < 2 || HexDigit(p[0]) < 0 || HexDigit(p[1]) < 0)
            return false;
        if (out) {
            if (*count == capacity)
                return false;
            out[*count] = uint8_t(HexDigit(p[0]) << 4 | HexDigit(p[1]));
        }
        ++*count;
        p = SkipBlanks(p + 2, end);
        if (p == end)
            return true;
        if (*p != ',')
            return false;
        ++p;
    }
}

bool StartsWithWord(const char* p, const char* end, const char* word)
{
    const size_t length = std::strlen(word);
    return size_t(end - p) >= length && strncasecmp(p, word, length) == 0;
}

// A line that holds a value.
struct ValueLine {
    Line line;
    Span name;  // in the text; the closing quote follows it
    uint32_t type = 0;
    bool digits = false;  // data is a dword's digits ("dword:"), not a list of bytes
    Span data;
};

bool ParseValue(const char* begin, const char* end, ValueLine* value)
{
    const char* p = SkipBlanks(begin, end);
    while (end > p && IsBlank(end[-1]))
        --end;
    if (p == end || *p != '"')
        return false;
    const auto* close = static_cast<const char*>(std::memchr(p + 1, '"', size_t(end - p - 1)));
    if (!close || close == p + 1)
        return false;
    value->name = {p + 1, size_t(close - p - 1)};
    p = SkipBlanks(close + 1, end);
    if (p == end || *p != '=')
        return false;
    p = SkipBlanks(p + 1, end);
    if (StartsWithWord(p, end, "dword:")) {
        p = SkipBlanks(p + 6, end);
        uint32_t number = 0;
        value->type = SETTINGS_DWORD;
        value->digits = true;
        value->data = {p, size_t(end - p)};
        return ParseNumber(p, end, &number);
    }
    value->digits = false;
    if (StartsWithWord(p, end, "hex:")) {
        value->type = TYPE_BINARY;
        p += 4;
    } else if (StartsWithWord(p, end, "hex(")) {
        const auto* typeEnd = static_cast<const char*>(std::memchr(p, ')', size_t(end - p)));
        if (!typeEnd || !ParseNumber(p + 4, typeEnd, &value->type) || end - typeEnd < 2 || typeEnd[1] != ':')
            return false;
        p = typeEnd + 2;
    } else {
        return false;
    }
    value->data = {p, size_t(end - p)};
    size_t count = 0;
    return DecodeBytes(value->data, nullptr, 0, &count);
}

// Value names are told apart without regard to case, as the registry does.
bool SameName(Span stored, const char* name)
{
    return std::strlen(name) == stored.size && strncasecmp(stored.data, name, stored.size) == 0;
}

// The first line that holds a value of that name.
bool FindValue(const SettingsKey* key, const char* name, ValueLine* value)
{
    for (size_t at = FirstLine(key); NextLine(key, at, &value->line); at = value->line.next)
        if (ParseValue(key->text + value->line.begin, key->text + value->line.end, value) &&
            SameName(value->name, name))
            return true;
    return false;
}

// Whether some line is a value, or else the file holds nothing but blanks.
bool HoldsValueOrNothing(const SettingsKey* key)
{
    bool blank = true;
    ValueLine value;
    for (size_t at = FirstLine(key); NextLine(key, at, &value.line); at = value.line.next) {
        if (ParseValue(key->text + value.line.begin, key->text + value.line.end, &value))
            return true;
        blank =
            blank && SkipBlanks(key->text + value.line.begin, key->text + value.line.end) == key->text + value.line.end;
    }
    return blank;
}

// ---- Saving ---------------------------------------------------------------------

// Replaces removed bytes at `at` with inserted ones; false when the file
// would grow past what a reader takes.
bool Splice(SettingsKey* key, size_t at, size_t removed, const char* inserted, size_t count)
{
    const size_t fileBytes = FileBytesOf(key, key->text, key->length) - FileBytesOf(key, key->text + at, removed) +
        FileBytesOf(key, inserted, count) + (key->encoding == Encoding::Utf8 ? 0 : UTF16_MARK_BYTES);
    if (fileBytes > MAX_FILE_BYTES)
        return false;
    std::memmove(key->text + at + count, key->text + at + removed, key->length - at - removed);
    std::memcpy(key->text + at, inserted, count);
    key->length = key->length - removed + count;
    return true;
}

bool Append(SettingsKey* key, const char* text)
{
    return Splice(key, key->length, 0, text, std::strlen(text));
}

// New lines end as the file's first line does.
const char* LineEnd(const SettingsKey* key)
{
    Line line;
    if (!NextLine(key, 0, &line) || line.end == key->length || key->text[line.end] == '\n')
        return "\n";
    return line.next - line.end == 2 ? "\r\n" : "\r";
}

// A new file beside target with the given permissions (the process's
// umask applies), under a name nobody else uses. Its descriptor, or −1.
int CreateTemporary(const char* target, mode_t mode, Path& temporary)
{
    static uint32_t sequence = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint32_t state = uint32_t(getpid()) * 2654435761u ^ uint32_t(now.tv_nsec) ^ ++sequence * 40503u;
    for (int attempt = 0; attempt < 100; ++attempt) {
        state = state * 1664525u + 1013904223u;
        const int length = std::snprintf(temporary, sizeof temporary, "%s.%08x", target, state);
        if (length < 0 || size_t(length) >= sizeof temporary) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Temporary file, flush, rename: the old file stays whole until the new one
// is complete. The file keeps its mode; a new one gets what the user's
// umask gives any new file. 0, or the error.
int Commit(SettingsKey* key)
{
    Path temporary;
    const int fd = CreateTemporary(key->target, key->existed ? 0600 : 0666, temporary);
    if (fd < 0)
        return errno;
    EncodeFile(key);
    int error = key->existed && fchmod(fd, key->mode) != 0 ? errno : 0;
    for (size_t done = 0; !error && done < key->fileBytes;) {
        const ssize_t n = write(fd, key->file + done, key->fileBytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += size_t(n);
    }
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && std::rename(temporary, key->target) != 0)
        error = errno;
    if (error)
        unlink(temporary);
    return error;
}

}  // namespace

SettingsKey* OpenSettingsKey(const char* subkey)
{
    Path folder, file;
    if (FindSettingsFile(subkey, folder, file))
        return nullptr;
    auto* key = new (std::nothrow) SettingsKey;
    const char* reason = nullptr;
    if (!key || ReadSettingsText(file, key, &reason) != FileState::Read) {
        delete key;
        return nullptr;
    }
    if (!HoldsValueOrNothing(key)) {
        char notice[sizeof file + 96];
        std::snprintf(notice, sizeof notice, "no line of the settings file %s is a setting; using the defaults", file);
        ShowNotice(notice);
    }
    return key;
}

SettingsKey* CreateSettingsKey(const char* subkey, SettingsFailure* failure)
{
    Path folder, file;
    if (const char* reason = FindSettingsFile(subkey, folder, file)) {
        Fail(failure, file, reason);
        return nullptr;
    }
    if (const int error = MakeFolders(folder)) {
        Fail(failure, file, error);
        return nullptr;
    }
    auto* key = new (std::nothrow) SettingsKey;
    if (!key) {
        Fail(failure, file, ENOMEM);
        return nullptr;
    }
    if (const int error = FindSaveTarget(file, key->target)) {
        Fail(failure, file, error);
        delete key;
        return nullptr;
    }
    // The values already stored, and every other line, are kept. What is
    // there but cannot be read is not replaced: nothing of the user's is lost.
    const char* reason = nullptr;
    const FileState state = ReadSettingsText(key->target, key, &reason);
    if (state == FileState::Refused) {
        Fail(failure, key->target, reason);
        delete key;
        return nullptr;
    }
    key->existed = state == FileState::Read;
    if (!key->existed)
        key->length = 0;
    key->writable = true;
    return key;
}

bool QuerySettingsValue(SettingsKey* key, const char* name, uint32_t* type, uint8_t* buffer, uint32_t* size)
{
    ValueLine value;
    if (!FindValue(key, name, &value))
        return false;
    if (value.digits) {
        uint32_t number = 0;
        ParseNumber(value.data.data, value.data.data + value.data.size, &number);
        if (*size < 4)
            return false;
        for (int i = 0; i < 4; ++i)
            buffer[i] = uint8_t(number >> 8 * i);
        *size = 4;
    } else {
        size_t count = 0;
        DecodeBytes(value.data, nullptr, 0, &count);
        if (count > *size)
            return false;
        DecodeBytes(value.data, buffer, *size, &count);
        *size = uint32_t(count);
    }
    *type = value.type;
    return true;
}

bool SetSettingsDword(SettingsKey* key, const char* name, uint32_t number, SettingsFailure* failure)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", number);
    ValueLine value;
    bool set = true;
    if (FindValue(key, name, &value)) {
        // The name keeps its spelling, the line its indentation and line end.
        char rest[17];
        std::snprintf(rest, sizeof rest, "\"=dword:%s", digits);
        const size_t at = size_t(value.name.data + value.name.size - key->text);
        set = Splice(key, at, value.line.end - at, rest, sizeof rest - 1);
    } else {
        const char* end = LineEnd(key);
        if (key->length == 0)
            set = Append(key, "; Knucklebrawl settings") && Append(key, end);
        else if (key->text[key->length - 1] != '\n' && key->text[key->length - 1] != '\r')
            set = Append(key, end);
        set = set && Append(key, "\"") && Append(key, name) && Append(key, "\"=dword:") && Append(key, digits) &&
            Append(key, end);
    }
    if (!set) {
        key->failed = true;
        Fail(failure, key->target, EFBIG);
    }
    return set;
}

bool CloseSettingsKey(SettingsKey* key, SettingsFailure* failure)
{
    if (!key)
        return true;
    bool saved = !key->writable;
    if (key->writable && !key->failed) {
        const int error = Commit(key);
        if (error)
            Fail(failure, key->target, error);
        saved = error == 0;
    }
    delete key;
    return saved;
}
