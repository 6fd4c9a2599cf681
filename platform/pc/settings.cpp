// The machine's settings: their names, the one parse and the one format of the TAVPC text, and
// the record of what a machine has.
#include "pc/settings.h"

#include <algorithm>
#include <cctype>

#include "pc/machine_state.h"

namespace pc {
namespace {

struct SpeakerEntry {
    const char* name;
    Speaker speaker;
    bool forUsers;
};
constexpr SpeakerEntry kSpeakers[] = {
    {"server", Speaker::Server, true}, {"bell", Speaker::Bell, true},      {"off", Speaker::Off, true},
    {"wav", Speaker::Wav, false},      {"record", Speaker::Record, false},
};

// "name=value", the value in quotes when it holds ";" or begins with one, a quote in it doubled.
std::string Written(std::string_view name, std::string_view value) {
    std::string item(name);
    item += '=';
    bool quoted = value.find(';') != std::string_view::npos || (!value.empty() && value[0] == '"');
    if (!quoted) return item.append(value);
    item += '"';
    for (char c : value) {
        if (c == '"') item += '"';
        item += c;
    }
    return item + '"';
}

// One item of the text: its name, and its value when it has "=". `raw` is the item as written.
struct Item {
    std::string_view raw;
    std::string_view name;
    bool hasValue = false;
    std::string value;
};

// A quoted value from `pos` (after its opening quote) to its closing quote, "" standing for one
// quote; `pos` is left after the closing quote. The reason when it is not closed.
const char* QuotedValue(std::string_view text, size_t& pos, std::string& value) {
    while (pos < text.size()) {
        char c = text[pos++];
        if (c != '"') {
            value += c;
        } else if (pos < text.size() && text[pos] == '"') {
            value += '"';
            ++pos;
        } else {
            return nullptr;
        }
    }
    return "no closing quote";
}

// Reads the item that starts at `pos` and leaves `pos` after its ";". The reason when a quoted
// value is not closed, or something follows its closing quote.
const char* NextItem(std::string_view text, size_t& pos, Item& item) {
    size_t start = pos;
    item = Item();
    while (pos < text.size() && text[pos] != ';' && text[pos] != '=') ++pos;
    item.name = text.substr(start, pos - start);
    const char* why = nullptr;
    if (pos < text.size() && text[pos] == '=') {
        item.hasValue = true;
        size_t from = ++pos;
        if (pos < text.size() && text[pos] == '"') {
            why = QuotedValue(text, ++pos, item.value);
            if (!why && pos < text.size() && text[pos] != ';') why = "text after the closing quote";
        }
        if (!why && from == pos) {
            pos = std::min(text.find(';', pos), text.size());
            item.value = std::string(text.substr(from, pos - from));
        }
    }
    size_t end = why ? std::min(text.find(';', pos), text.size()) : pos;
    item.raw = text.substr(start, end - start);
    pos = end + 1;
    return why;
}

// The meaning of one item in the record; the reason when it has none.
std::string Understand(const Item& item, PcSettings& s) {
    std::string_view name = item.name;
    auto path = [&](std::string& into, size_t room) -> std::string {
        if (const char* problem = PathProblem(item.value, room)) return problem;
        into = item.value;
        return {};
    };
    if (!item.hasValue) {
        if (name == "mono") {
            s.adapter = Adapter::Mono;
        } else if (name == "colour" || name == "color") {
            s.adapter = Adapter::Colour;
        } else if (name == "resume") {
            s.resume = true;
        } else {
            return "unknown setting";
        }
        return {};
    }
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return path(s.drives[size_t(std::toupper(static_cast<unsigned char>(name[0])) - 'A')], kHostPathMax);
    if (name == "pace") return PaceNamed(item.value, s.pace) ? "" : "pace takes on or off";
    if (name == "speaker") {
        if (SpeakerNamed(item.value, s.speaker)) return {};
        return "unknown speaker back end (" + SpeakerChoices(false) + ")";
    }
    if (name == "wav") {
        std::string problem = path(s.wav, kHostPathMax);
        if (problem.empty()) s.speaker = Speaker::Wav;
        return problem;
    }
    if (name == "trace") {
        s.trace.clear();  // "trace=" is no trace, as it always was
        return item.value.empty() ? "" : path(s.trace, kHostPathMax);
    }
    if (name == "cd") return path(s.cd, kDosPathMax);
    return "unknown setting";
}

}  // namespace

bool SpeakerNamed(std::string_view name, Speaker& speaker, bool forUsers) {
    for (const SpeakerEntry& e : kSpeakers) {
        if (name == e.name && (e.forUsers || !forUsers)) {
            speaker = e.speaker;
            return true;
        }
    }
    return false;
}

const char* SpeakerName(Speaker speaker) {
    for (const SpeakerEntry& e : kSpeakers)
        if (e.speaker == speaker) return e.name;
    return "";
}

std::string SpeakerChoices(bool forUsers) {
    std::string text, last;
    for (const SpeakerEntry& e : kSpeakers) {
        if (!e.forUsers && forUsers) continue;
        if (!last.empty()) text += (text.empty() ? "" : ", ") + last;
        last = e.name;
    }
    return text.empty() ? last : text + " or " + last;
}

bool PaceNamed(std::string_view name, Pace& pace) {
    if (name != "on" && name != "off") return false;
    pace = name == "on" ? Pace::On : Pace::Off;
    return true;
}

const char* PathProblem(std::string_view path, size_t room) {
    if (path.empty()) return "no path";
    if (path.size() >= room) return "path too long";
    if (path.find('\0') != std::string_view::npos) return "a NUL in the path";
    return nullptr;
}

bool ParseSettings(std::string_view text, PcSettings& settings, std::string& error) {
    PcSettings parsed;
    size_t pos = 0;
    while (pos < text.size()) {
        Item item;
        std::string why;
        if (const char* broken = NextItem(text, pos, item)) {
            why = broken;
        } else if (!item.raw.empty()) {
            why = Understand(item, parsed);
        }
        if (!why.empty()) {
            error = ShownText(item.raw) + ": " + why;
            return false;
        }
    }
    settings = parsed;
    return true;
}

// A long text is shown by its start, so that the reason after it still fits the line.
std::string ShownText(std::string_view text) {
    constexpr size_t kShown = 60;
    return text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
}

std::string ShownItem(std::string_view name, std::string_view value) {
    return ShownText(Written(name, value));
}

std::string FormatSettings(const PcSettings& s) {
    std::string list;
    auto add = [&list](const std::string& item) {
        if (!list.empty()) list += ';';
        list += item;
    };
    for (int d = 0; d < kDrives; ++d)
        if (!s.drives[size_t(d)].empty()) add(Written(std::string(1, char('A' + d)), s.drives[size_t(d)]));
    if (s.adapter != Adapter::Default) add(s.adapter == Adapter::Mono ? "mono" : "colour");
    if (s.pace != Pace::Default) add(s.pace == Pace::On ? "pace=on" : "pace=off");
    if (!s.wav.empty()) add(Written("wav", s.wav));
    // "wav=" says Wav already.
    if (s.speaker != Speaker::Default && !(s.speaker == Speaker::Wav && !s.wav.empty()))
        add(Written("speaker", SpeakerName(s.speaker)));
    if (!s.trace.empty()) add(Written("trace", s.trace));
    if (!s.cd.empty()) add(Written("cd", s.cd));
    if (s.resume) add("resume");
    return list;
}

PcSettings MachineSettings() {
    const MachineState& m = Machine();
    PcSettings s;
    for (int d = 0; d < kDrives; ++d)
        if (m.dos.drive[d].mapped) s.drives[size_t(d)] = m.dos.drive[d].root;
    s.adapter = m.settings.mono ? Adapter::Mono : Adapter::Colour;
    s.pace = m.settings.pace ? Pace::On : Pace::Off;
    s.speaker = m.settings.speaker;
    s.wav = m.settings.wavPath;
    s.trace = m.settings.tracePath;
    return s;
}

}  // namespace pc
