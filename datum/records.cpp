#include "records.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "console_state.h"
#include "datum_state.h"
#include "ed50.h"
#include "fixed_format.h"
#include "output.h"
#include "position.h"
#include "program.h"
#include "record_angle.h"

namespace velorin {

const char records_usage[] =
    "       ed50conv --records [--header] [--fields=LAT,LON] [--decimals=N] [FILE...]\n";

const char records_help[] =
    "With --records, ed50conv converts data files (or standard input): one\n"
    "record per line, fields separated by tabs, semicolons, commas or blanks.\n"
    "The latitude and the longitude are the first two fields, the fields that\n"
    "--fields=LAT,LON names (counting from 1), or the columns that a header\n"
    "line names lat and lon (--header: the first line is a header, whatever it\n"
    "names). They are replaced by the WGS84 decimal degrees (--decimals=N: 6 to\n"
    "12 decimals, default 6); everything else passes through. A record that\n"
    "cannot be converted gets \"*\" for both and is named on standard error\n"
    "with its line; the status is then 1.\n"
    "    ed50conv --records points.csv > points-wgs84.csv\n";

namespace {

// The separator of a file whose first line has no tab, semicolon or comma:
// runs of blanks.
constexpr char blanks = ' ';

// Bytes of a field shown in a message; the rest is shown as "...".
constexpr int quoted_field_limit = 40;

// Room one record may need beyond its own bytes: two numbers, and the
// separators and marks of missing fields.
constexpr std::size_t record_extra_room = 2 * position_text_size + 2 * (most_record_fields + 2) + 2;

// One field's content: without the blanks around it and, when quoted,
// without its quotes.
struct field_span {
    const char* begin = nullptr;
    const char* end = nullptr;
};

// A record read and waiting to be converted: its line (line end excluded),
// its position fields and its ED50 position.
struct waiting_record {
    const char* begin;
    const char* end;
    bool crlf;
    long line;
    field_span spans[2];
    int fields_seen;
    geo_position ed50;
};

// Where one input stands.
struct record_source {
    const char* name = nullptr;  // the file's name, or "standard input"
    long line = 0;               // lines taken so far, from 1
    bool started = false;        // its first line with content has been taken
    char separator = blanks;     // chosen by that line
    bool crlf = false;           // its last line end was CR LF
    int latitude_field = 0;      // the fields of the position, from 0
    int longitude_field = 1;
    // Records read whose lines still lie in the input buffer, converted
    // together by convert_waiting so that the processor works on several
    // at once; written out before anything after them.
    int waiting = 0;
    waiting_record records[position_batch_size];
};

bool is_field_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Takes the field that starts at p, up to its separator or the line's end
// (end); returns where it ends and sets span to its content, without the
// blanks around it. A field whose first character after blanks is a quote
// runs to the closing quote (two quotes stand for one), and its content is
// what the quotes enclose; what follows the closing quote up to the
// separator must be blanks, or the whole text is the content (and no
// angle). Blank-separated fields are the runs of other characters.
const char* take_field(const char* p, const char* end, char separator, field_span& span)
{
    if (separator == blanks) {
        const char* q = p;
        while (q < end && !is_field_blank(*q))
            ++q;
        span = {p, q};
        return q;
    }
    const char* first = p;
    while (first < end && *first != separator && is_field_blank(*first))
        ++first;
    if (first < end && *first == '"') {
        const char* close = first + 1;
        for (;;) {
            close = static_cast<const char*>(std::memchr(close, '"', static_cast<std::size_t>(end - close)));
            if (close == nullptr || close + 1 == end || close[1] != '"')
                break;
            close += 2;
        }
        if (close != nullptr) {
            const char* q = close + 1;
            while (q < end && is_field_blank(*q))
                ++q;
            if (q == end || *q == separator) {
                const char* inner = first + 1;
                while (inner < close && is_field_blank(*inner))
                    ++inner;
                const char* inner_end = close;
                while (inner_end > inner && is_field_blank(inner_end[-1]))
                    --inner_end;
                span = {inner, inner_end};
                return q;
            }
        }
    }
    const char* q = first;
    while (q < end && *q != separator)
        ++q;
    const char* last = q;
    while (last > first && is_field_blank(last[-1]))
        --last;
    span = {first, last};
    return q;
}

// The first of tab, semicolon and comma that the line holds, else blanks.
char separator_of(const char* begin, const char* end)
{
    std::size_t length = static_cast<std::size_t>(end - begin);
    for (char separator : {'\t', ';', ','})
        if (std::memchr(begin, separator, length) != nullptr)
            return separator;
    return blanks;
}

// Whether the field's content is one of the names, in any case.
bool names_one_of(const field_span& span, std::initializer_list<const char*> names)
{
    std::size_t length = static_cast<std::size_t>(span.end - span.begin);
    for (const char* name : names) {
        if (std::strlen(name) != length)
            continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i) {
            char c = span.begin[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            same = c == name[i];
        }
        if (same)
            return true;
    }
    return false;
}

// Whether the line is a header naming a latitude and a longitude column;
// if so, and --fields did not name them, they become the position fields.
bool take_header(record_source& source, const char* begin, const char* end)
{
    int latitude = -1;
    int longitude = -1;
    const char* p = begin;
    for (int index = 0;; ++index) {
        if (source.separator == blanks) {
            while (p < end && is_field_blank(*p))
                ++p;
            if (p == end)
                break;
        }
        field_span span;
        p = take_field(p, end, source.separator, span);
        if (latitude < 0 && names_one_of(span, {"lat", "latitude"}))
            latitude = index;
        else if (longitude < 0 && names_one_of(span, {"lon", "long", "longitude"}))
            longitude = index;
        if (p == end)
            break;
        if (source.separator != blanks)
            ++p;
    }
    if (latitude < 0 || longitude < 0)
        return false;
    if (!record_fields_given) {
        source.latitude_field = latitude;
        source.longitude_field = longitude;
    }
    return true;
}

char* put_bytes(char* out, const char* from, const char* to)
{
    std::size_t length = static_cast<std::size_t>(to - from);
    std::memcpy(out, from, length);
    return out + length;
}

char* put_line_end(char* out, bool crlf)
{
    *out = '\r';
    out += crlf;
    *out++ = '\n';
    return out;
}

// A WGS84 coordinate in decimal degrees: with six decimals as the dialogue
// shows it, with more by snprintf's rounding.
char* put_degrees(char* out, double v)
{
    if (record_decimals == 6)
        return append_decimal_degrees(out, v);
    return append_fixed(out, v + 0.0, record_decimals);
}

// Writes the line with the texts of the two spans replaced (the spans in
// any order, or without begin when the field is missing: then the missing
// fields up to the last position field are added, the position fields with
// their text). texts[k] is written by put(out, k).
template <typename Put>
void put_record(const record_source& source, const char* begin, const char* end, bool crlf,
                const field_span (&spans)[2], int fields_seen, Put put)
{
    char* out = output_reserve(static_cast<std::size_t>(end - begin) + record_extra_room);
    int first = spans[1].begin != nullptr
                        && (spans[0].begin == nullptr || spans[1].begin < spans[0].begin)
                    ? 1
                    : 0;
    const char* p = begin;
    for (int k : {first, 1 - first}) {
        if (spans[k].begin == nullptr)
            continue;
        out = put_bytes(out, p, spans[k].begin);
        out = put(out, k);
        p = spans[k].end;
    }
    out = put_bytes(out, p, end);
    int last = source.latitude_field > source.longitude_field ? source.latitude_field
                                                              : source.longitude_field;
    for (int index = fields_seen; index <= last; ++index) {
        *out++ = source.separator;
        if (index == source.latitude_field)
            out = put(out, 0);
        else if (index == source.longitude_field)
            out = put(out, 1);
    }
    output_commit(put_line_end(out, crlf));
}

// Appends the field's text to a message, quoted, at most
// quoted_field_limit bytes, control characters as "?".
void quote_field(char*& out, const field_span& span)
{
    *out++ = '\'';
    const char* p = span.begin;
    for (; p < span.end && p - span.begin < quoted_field_limit; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        *out++ = c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (p < span.end)
        out = put_bytes(out, "...", "..." + 3);
    *out++ = '\'';
}

void append_text(char*& out, const char* text)
{
    out = put_bytes(out, text, text + std::strlen(text));
}

// Says on standard error in one line what is wrong with the record.
void report(const record_source& source, long line, const char* what)
{
    std::fprintf(stderr, "%s: %s:%ld: %s\n", program_name, source.name, line, what);
}

// The words for one position field's fault, appended to a message.
void describe_fault(char*& out, coordinate which, const field_span& span, int field,
                    int fields_seen, angle_fault fault)
{
    const char* name = which == coordinate::latitude ? "latitude" : "longitude";
    char number[96];
    if (span.begin == nullptr) {
        std::snprintf(number, sizeof number, " field %d is missing (the record has %d)",
                      field + 1, fields_seen);
        append_text(out, name);
        append_text(out, number);
        return;
    }
    if (span.begin == span.end) {
        std::snprintf(number, sizeof number, " field %d is empty", field + 1);
        append_text(out, name);
        append_text(out, number);
        return;
    }
    append_text(out, name);
    *out++ = ' ';
    quote_field(out, span);
    switch (fault) {
    case angle_fault::minutes_or_seconds:
        append_text(out, " has minutes or seconds of 60 or more");
        break;
    case angle_fault::wrong_hemisphere:
        append_text(out, which == coordinate::latitude ? " has the hemisphere letter of a longitude"
                                                        : " has the hemisphere letter of a latitude");
        break;
    case angle_fault::out_of_range:
        append_text(out, which == coordinate::latitude ? " lies outside -90..90"
                                                        : " lies outside -180..180");
        break;
    default:
        append_text(out, " is not an angle");
        break;
    }
}

// A record that failed: written with "*" for its position, and named.
void fail_record(const record_source& source, long line, const char* begin, const char* end,
                 bool crlf, const field_span (&spans)[2], int fields_seen, const char* reason)
{
    ++records_failed;
    put_record(source, begin, end, crlf, spans, fields_seen, [](char* out, int) {
        *out = '*';
        return out + 1;
    });
    report(source, line, reason);
}

// Converts the records waiting, then writes them.
void convert_waiting(record_source& source)
{
    geo_position wgs84[position_batch_size];
    for (int i = 0; i < source.waiting; ++i)
        ed50_to_wgs84(source.records[i].ed50, wgs84[i]);
    for (int i = 0; i < source.waiting; ++i) {
        const waiting_record& record = source.records[i];
        // The equations are applied without limit; a result that is no
        // position on the earth is not written as one.
        if (!(wgs84[i].latitude >= -90.0 && wgs84[i].latitude <= 90.0
              && wgs84[i].longitude >= -180.0 && wgs84[i].longitude <= 180.0)) {
            char reason[160];
            std::snprintf(reason, sizeof reason,
                          "the position converts to latitude %.6f, longitude %.6f, beyond 90 or 180",
                          wgs84[i].latitude, wgs84[i].longitude);
            fail_record(source, record.line, record.begin, record.end, record.crlf, record.spans,
                        record.fields_seen, reason);
            continue;
        }
        const double values[2] = {wgs84[i].latitude, wgs84[i].longitude};
        put_record(source, record.begin, record.end, record.crlf, record.spans,
                   record.fields_seen,
                   [&values](char* out, int k) { return put_degrees(out, values[k]); });
    }
    source.waiting = 0;
}

// Reads one record, the line from begin to end (its line end excluded):
// a record whose position can be read waits for its conversion, any other
// is written at once, as a failure, after those waiting.
void take_record(record_source& source, const char* begin, const char* end, bool crlf)
{
    ++records_read;
    const int wanted[2] = {source.latitude_field, source.longitude_field};
    int last = wanted[0] > wanted[1] ? wanted[0] : wanted[1];
    field_span spans[2];
    int fields_seen = 0;
    const char* p = begin;
    for (;;) {
        if (source.separator == blanks) {
            while (p < end && is_field_blank(*p))
                ++p;
            if (p == end)
                break;
        }
        field_span span;
        p = take_field(p, end, source.separator, span);
        if (fields_seen == wanted[0])
            spans[0] = span;
        else if (fields_seen == wanted[1])
            spans[1] = span;
        ++fields_seen;
        if (fields_seen > last || p == end)
            break;
        if (source.separator != blanks)
            ++p;
    }

    bool comma_is_point = source.separator != ',';
    geo_position ed50{};
    angle_fault faults[2] = {angle_fault::not_an_angle, angle_fault::not_an_angle};
    if (spans[0].begin != nullptr)
        faults[0] = read_record_angle(spans[0].begin, spans[0].end, coordinate::latitude,
                                      comma_is_point, ed50.latitude);
    if (spans[1].begin != nullptr)
        faults[1] = read_record_angle(spans[1].begin, spans[1].end, coordinate::longitude,
                                      comma_is_point, ed50.longitude);
    if (faults[0] != angle_fault::none || faults[1] != angle_fault::none) {
        char reason[512];
        char* out = reason;
        if (faults[0] != angle_fault::none)
            describe_fault(out, coordinate::latitude, spans[0], wanted[0], fields_seen, faults[0]);
        if (faults[0] != angle_fault::none && faults[1] != angle_fault::none)
            append_text(out, "; ");
        if (faults[1] != angle_fault::none)
            describe_fault(out, coordinate::longitude, spans[1], wanted[1], fields_seen, faults[1]);
        *out = '\0';
        convert_waiting(source);
        fail_record(source, source.line, begin, end, crlf, spans, fields_seen, reason);
        return;
    }
    source.records[source.waiting++] = {begin, end, crlf, source.line, {spans[0], spans[1]},
                                        fields_seen, ed50};
    if (source.waiting == position_batch_size)
        convert_waiting(source);
}

// Writes a line as it is.
void pass_line(const char* begin, const char* end, bool crlf)
{
    char* out = output_reserve(static_cast<std::size_t>(end - begin) + 2);
    out = put_bytes(out, begin, end);
    output_commit(put_line_end(out, crlf));
}

// A line longer than record_line_limit: "*" alone, and named.
void refuse_long_line(record_source& source, bool crlf)
{
    convert_waiting(source);
    ++records_read;
    ++records_failed;
    char* out = output_reserve(3);
    *out++ = '*';
    output_commit(put_line_end(out, crlf));
    char reason[64];
    std::snprintf(reason, sizeof reason, "the line is longer than %d bytes", record_line_limit);
    report(source, source.line, reason);
}

bool only_blanks(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p)
        if (!is_field_blank(*p))
            return false;
    return true;
}

// Takes one line of the input, from begin, length bytes up to its line end
// (has_end) or the end of the input. The byte after a line without its
// end is a zero.
void take_line(record_source& source, const char* begin, std::size_t length, bool has_end)
{
    ++source.line;
    // A file saved by a spreadsheet may begin with the UTF-8 byte order
    // mark: it is written as it is and not part of the first field.
    constexpr char byte_order_mark[] = "\xef\xbb\xbf";
    constexpr std::size_t mark_length = sizeof byte_order_mark - 1;
    if (source.line == 1 && length >= mark_length
        && std::memcmp(begin, byte_order_mark, mark_length) == 0) {
        char* out = output_reserve(mark_length);
        output_commit(put_bytes(out, begin, begin + mark_length));
        begin += mark_length;
        length -= mark_length;
    }
    bool cr = length > 0 && begin[length - 1] == '\r';
    length -= cr;
    bool crlf = has_end ? cr : cr || source.crlf;
    if (has_end)
        source.crlf = cr;
    const char* end = begin + length;
    if (length > static_cast<std::size_t>(record_line_limit)) {
        refuse_long_line(source, crlf);
        return;
    }
    if (length == 0 || begin[0] == '#' || (is_field_blank(begin[0]) && only_blanks(begin, end))) {
        convert_waiting(source);
        pass_line(begin, end, crlf);
        return;
    }
    if (!source.started) {
        source.started = true;
        source.separator = separator_of(begin, end);
        if (take_header(source, begin, end) || record_header_given) {
            convert_waiting(source);
            pass_line(begin, end, crlf);
            return;
        }
    }
    take_record(source, begin, end, crlf);
}

// Converts the input read from fd, line by line. Returns false, after one
// line on standard error, when it could not be read to its end.
bool convert_input(int fd, record_source& source)
{
    char* next = record_buffer;
    char* end = record_buffer;
    bool ended = false;
    bool skipping = false;  // the rest of a line too long to convert
    for (;;) {
        for (;;) {
            char* line_end = static_cast<char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
            if (line_end == nullptr)
                break;
            if (skipping)
                skipping = false;
            else
                take_line(source, next, static_cast<std::size_t>(line_end - next), true);
            next = line_end + 1;
        }
        if (!skipping && end - next > record_line_limit) {
            ++source.line;
            refuse_long_line(source, source.crlf);
            skipping = true;
        }
        if (skipping)
            next = end;
        if (ended)
            break;
        // The unfinished line to the front, then more input after it;
        // before waiting for it, what is converted goes out.
        convert_waiting(source);
        std::size_t kept = static_cast<std::size_t>(end - next);
        std::memmove(record_buffer, next, kept);
        next = record_buffer;
        end = record_buffer + kept;
        output_flush();
        ssize_t got;
        do
            got = ::read(fd, end, static_cast<std::size_t>(record_buffer + record_buffer_size - end));
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            std::fprintf(stderr, "%s: %s: cannot read after line %ld: %s\n", program_name,
                         source.name, source.line, std::strerror(errno));
            return false;
        }
        ended = got == 0;
        end += got;
        *end = '\0';
    }
    if (next < end)
        take_line(source, next, static_cast<std::size_t>(end - next), false);
    convert_waiting(source);
    return true;
}

// Reads a whole number from 1 to most at text up to stop (a character or
// the terminator); returns the end, or nullptr.
const char* read_count(const char* text, char stop, int most, int& value)
{
    value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > most)
            return nullptr;
    }
    if (p == text || *p != stop || value < 1)
        return nullptr;
    return p;
}

[[nodiscard]] int usage_error(const char* what)
{
    std::fprintf(stderr, "%s: %s; use: ed50conv --records [--header] [--fields=LAT,LON] [--decimals=N] "
                 "[FILE...]\n",
                 program_name, what);
    return status_usage;
}

}  // namespace

int ed50conv_records(int argc, char** argv)
{
    int first_file = 0;
    for (; first_file < argc; ++first_file) {
        const char* argument = argv[first_file];
        if (std::strcmp(argument, "--") == 0) {
            ++first_file;
            break;
        }
        if (std::strncmp(argument, "--fields=", 9) == 0) {
            int latitude = 0;
            int longitude = 0;
            const char* p = read_count(argument + 9, ',', most_record_fields, latitude);
            if (p == nullptr || read_count(p + 1, '\0', most_record_fields, longitude) == nullptr
                || latitude == longitude)
                return usage_error("--fields takes two different field numbers from 1 to 1000, "
                                   "latitude first (--fields=3,4)");
            record_latitude_field = latitude - 1;
            record_longitude_field = longitude - 1;
            record_fields_given = true;
            continue;
        }
        if (std::strcmp(argument, "--header") == 0) {
            record_header_given = true;
            continue;
        }
        if (std::strncmp(argument, "--decimals=", 11) == 0) {
            int decimals = 0;
            if (read_count(argument + 11, '\0', 12, decimals) == nullptr || decimals < 6)
                return usage_error("--decimals takes a number from 6 to 12");
            record_decimals = decimals;
            continue;
        }
        if (argument[0] == '-' && argument[1] != '\0') {
            char what[96];
            std::snprintf(what, sizeof what, "unexpected option '%.40s'", argument);
            return usage_error(what);
        }
        break;
    }

    hold_output();
    bool all_read = true;
    auto convert = [&all_read](int fd, const char* name) {
        record_source source;
        source.name = name;
        source.latitude_field = record_latitude_field;
        source.longitude_field = record_longitude_field;
        all_read = convert_input(fd, source) && all_read;
    };
    if (first_file == argc)
        convert(STDIN_FILENO, "standard input");
    for (int i = first_file; i < argc; ++i) {
        if (std::strcmp(argv[i], "-") == 0) {
            convert(STDIN_FILENO, "standard input");
            continue;
        }
        int fd = ::open(argv[i], O_RDONLY);
        if (fd < 0) {
            std::fprintf(stderr, "%s: cannot open %s: %s\n", program_name, argv[i],
                         std::strerror(errno));
            all_read = false;
            continue;
        }
        convert(fd, argv[i]);
        ::close(fd);
    }
    output_flush();
    if (records_failed > 0)
        std::fprintf(stderr, "%s: %ld of %ld records failed\n", program_name, records_failed,
                     records_read);
    return all_read && records_failed == 0 ? status_done : status_failed;
}

}  // namespace velorin
