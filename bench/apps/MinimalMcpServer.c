/* The baseline of bench_McpServerBench: about the least an MCP server over standard input
 * and output can be. It answers "initialize", "tools/list" and "tools/call" of one tool,
 * "read_obsidian_note", which answers the whole file "<note_name>.md" of the vault folder
 * given as its argument. It reads no JSON: it finds the members it needs by their text,
 * which is enough for the requests of the bench, one per line. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { lineLimit = 1 << 16, noteLimit = 1 << 20 };

static const char* vault = ".";
static char line[lineLimit];
static char note[noteLimit];
static char answer[8 * noteLimit];
static size_t answerLength;

static void add(const char* text, size_t length) {
    if (answerLength + length > sizeof answer) length = sizeof answer - answerLength;
    memcpy(answer + answerLength, text, length);
    answerLength += length;
}

static void addText(const char* text) { add(text, strlen(text)); }

/* `text` as the inside of a JSON string. */
static void addEscaped(const char* text, size_t length) {
    for (size_t at = 0; at < length; ++at) {
        const unsigned char c = (unsigned char)text[at];
        char escaped[8];
        if (c == '"' || c == '\\') {
            escaped[0] = '\\';
            escaped[1] = (char)c;
            add(escaped, 2);
        } else if (c == '\n') {
            add("\\n", 2);
        } else if (c < 0x20) {
            snprintf(escaped, sizeof escaped, "\\u%04x", c);
            add(escaped, 6);
        } else {
            add((const char*)&c, 1);
        }
    }
}

/* The raw value after `"name":` up to the next ',' or '}' (a number or a string with its
 * quotes), or the inside of a string value when `inside`; 0 when the member is missing. */
static size_t valueOf(const char* name, int inside, const char** value) {
    char key[64];
    snprintf(key, sizeof key, "\"%s\":", name);
    const char* at = strstr(line, key);
    if (!at) return 0;
    at += strlen(key);
    if (inside) {
        if (*at != '"') return 0;
        const char* end = strchr(at + 1, '"');
        if (!end) return 0;
        *value = at + 1;
        return (size_t)(end - at - 1);
    }
    *value = at;
    return strcspn(at, ",}");
}

static void beginResult(void) {
    const char* value = NULL;
    const size_t length = valueOf("id", 0, &value);
    char id[64] = "null";
    if (length > 0) snprintf(id, sizeof id, "%.*s", (int)length, value);
    answerLength = 0;
    addText("{\"jsonrpc\":\"2.0\",\"id\":");
    addText(id);
    addText(",\"result\":");
}

static void readNote(void) {
    const char* name = NULL;
    const size_t nameLength = valueOf("note_name", 1, &name);
    char path[4096];
    snprintf(path, sizeof path, "%s/%.*s.md", vault, (int)nameLength, name ? name : "");
    size_t length = 0;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t count;
        while (length < sizeof note && (count = read(fd, note + length, sizeof note - length)) > 0) {
            length += (size_t)count;
        }
        close(fd);
    }
    addText("{\"content\":[{\"type\":\"text\",\"text\":\"## ");
    addEscaped(name ? name : "", nameLength);
    addText(".md\\n\\n");
    addEscaped(note, length);
    addText(fd >= 0 ? "\"}]}" : "\"}],\"isError\":true}");
}

int main(int argc, char** argv) {
    if (argc > 1) vault = argv[1];
    while (fgets(line, sizeof line, stdin)) {
        if (strstr(line, "\"method\":\"initialize\"")) {
            beginResult();
            addText(
                "{\"protocolVersion\":\"2024-11-05\",\"capabilities\":{\"tools\":{}},"
                "\"serverInfo\":{\"name\":\"minimal\",\"version\":\"1\"}}");
        } else if (strstr(line, "\"method\":\"tools/list\"")) {
            beginResult();
            addText(
                "{\"tools\":[{\"name\":\"read_obsidian_note\",\"description\":\"Reads a note of the vault.\","
                "\"inputSchema\":{\"type\":\"object\",\"properties\":{\"note_name\":{\"type\":\"string\"}},"
                "\"required\":[\"note_name\"]}}]}");
        } else if (strstr(line, "\"method\":\"tools/call\"")) {
            beginResult();
            readNote();
        } else {
            continue;
        }
        addText("}\n");
        fwrite(answer, 1, answerLength, stdout);
        fflush(stdout);
    }
    return 0;
}
