/*
 * Checks the text of STEP and IGES files before a reader gets them, without building any shape.
 * For STEP, Feed cuts the characters into statements, Statement follows the sections,
 * DataStatement gathers entity numbers and references, and Finish then looks for duplicates and
 * loops among them. For IGES, Feed cuts 80-column records, Record checks the section order, and
 * Finish checks that the file is complete. Both keep their state between calls, so text may arrive
 * in pieces split anywhere, and Finish must come after the last piece. The first refusal sticks:
 * later calls return false and keep its reason.
 */
#include "KOVStepTextCheck.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t kLongestStatement = 64u << 20; // far above any real entity's text
constexpr size_t kQuoted = 40;                  // characters of a bad statement quoted
constexpr size_t kPrefix = 24;                  // enough to hold "#2147483647 = " and spaces

// Unprintable bytes become '?', so a statement that spans lines or holds binary data still gives a
// one-line message.
std::string Quoted(const std::string& text) {
    std::string shown;
    for (char c : text.substr(0, kQuoted))
        shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return "'" + shown + (text.size() > kQuoted ? "...'" : "'");
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Tests a prefix only: text shorter than the word does not match, and what follows the word is not
// looked at.
bool StartsWithWord(const std::string& text, const char* word) {
    return text.compare(0, std::strlen(word), word) == 0;
}

// Reads "#digits" at text[at]; false when there is none or the number is beyond what the
// reader counts in.
bool ReadNumber(const std::string& text, size_t& at, uint32_t& number) {
    if (at >= text.size() || text[at] != '#')
        return false;
    size_t end = at + 1;
    uint64_t value = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        value = value * 10 + static_cast<uint64_t>(text[end] - '0');
        // Tested after each digit, so `value` cannot overflow its 64 bits however long the run of
        // digits is. 2147483647 passes; 2147483648 is refused at its last digit.
        if (value > INT_MAX)
            return false;
        ++end;
    }
    if (end == at + 1)
        return false;
    // The outputs change only on success; `at` then stands just past the last digit.
    number = static_cast<uint32_t>(value);
    at = end;
    return true;
}

// Entity types of the data beside the shapes, which the reader reads where they are needed
// and never follows round: words of their names. A complex instance, "(A() B())", is none.
// clang-format off
const char* const kMayLoop[] = {
    "PERSON",          // person, person_and_organization, ..._assignment, ..._role
    "ORGANIZATION",    // organization, organizational_address, ..._assignment
    "APPROVAL",        // approval, approval_status, approval_date_time, ..._relationship
    "DATE",            // calendar_date, date_and_time, ..._assignment
    "LOCAL_TIME",      // and coordinated_universal_time_offset below
    "TIME_OFFSET",
    "SECURITY_CLASSIFICATION",
    "CERTIFICATION",
    "CONTRACT",
    "EFFECTIVITY",
    "GROUP",           // group, group_relationship, applied_group_assignment
    "CLASSIFICATION",  // and the class assignments
    "IDENTIFICATION_ASSIGNMENT",
};
// clang-format on

bool MayLoop(const std::string& text, size_t at) {
    size_t end = at;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
    if (end == at)
        return false;
    // The words are looked for anywhere in the upper-cased type name, so
    // "applied_group_assignment" matches through GROUP.
    std::string type = text.substr(at, end - at);
    for (char& c : type)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::any_of(std::begin(kMayLoop), std::end(kMayLoop),
                       [&type](const char* word) { return type.find(word) != std::string::npos; });
}

} // namespace

// Keeps the first reason and returns false, so that callers can refuse and leave in one statement.
bool KOVStepTextCheck::Refuse(const std::string& why) {
    if (_reason.empty())
        _reason = why;
    return false;
}

bool KOVStepTextCheck::Feed(const char* data, size_t size) {
    if (!_reason.empty())
        return false;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n')
            ++_line;
        if (_inComment) {
            if (_previous == '*' && c == '/') {
                _inComment = false;
                _previous = 0;
                continue;
            }
            _previous = c;
            continue;
        }
        // Skipping leading space makes `_statementLine` the line of the first real character, and
        // puts '#' or 'E' at index 0, where PlausibleEntity looks.
        if (_statement.empty() && std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (_statement.empty())
            _statementLine = _line;
        if (!_inString && c == '*' && !_statement.empty() && _statement.back() == '/') {
            // The '/' was stored before the '*' showed it to open a comment. Taking it back leaves
            // the statement as if the comment were not there; a statement that held nothing else
            // is empty again and takes its line number anew.
            _statement.pop_back();
            _inComment = true;
            _previous = 0;
            continue;
        }
        if (c == '\'')
            _inString = !_inString; // a doubled quote inside a string closes and reopens it
        // A ';' inside a string is text and does not end the statement.
        if (c == ';' && !_inString) {
            if (!Statement(_statement))
                return false;
            _statement.clear();
            continue;
        }
        _statement += c;
        // Garbage is refused where it starts, not after reading on to the next ';'.
        if (_state == State::Data && (_statement.size() == 1 || _statement.size() == kPrefix) &&
            !PlausibleEntity())
            return Refuse("line " + std::to_string(_statementLine) + ": " + Quoted(_statement) +
                          " is not an entity instance (#number = ...)");
        // Bounds the memory that a file without a ';' can take. Comments are not stored and do not
        // count.
        if (_statement.size() > kLongestStatement)
            return Refuse("line " + std::to_string(_statementLine) + ": a statement longer than " +
                          std::to_string(kLongestStatement >> 20) + " MiB without its ';'");
    }
    return true;
}

// The start of a statement in a DATA section: "#digits =" or ENDSEC, as far as it goes.
bool KOVStepTextCheck::PlausibleEntity() const {
    // Called when the statement has 1 character and again at 24, so each test must accept a
    // beginning that is still incomplete. Shorter statements are left to DataStatement.
    const std::string& s = _statement;
    if (s == "/")
        return true; // a comment may be starting
    if (s[0] == 'E') {
        // Compares only as many characters as have arrived: "E" passes at the first check, while
        // at the second all six must match.
        const size_t n = std::min<size_t>(s.size(), 6);
        return s.compare(0, n, "ENDSEC", n) == 0;
    }
    if (s[0] != '#')
        return false;
    size_t at = 1;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
        ++at;
    // '#' and the ten digits of 2147483647 make 11 characters. At the 24-character check an
    // unbroken run of digits is therefore refused.
    if (at == s.size())
        return s.size() <= 11; // digits so far
    if (at == 1)
        return false;
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
        ++at;
    return at == s.size() || s[at] == '=';
}

bool KOVStepTextCheck::Statement(const std::string& raw) {
    // Trimmed so that "ENDSEC ;" compares equal to "ENDSEC".
    const std::string text = Trimmed(raw);
    const std::string where = "line " + std::to_string(_statementLine) + ": ";
    switch (_state) {
    case State::Start:
        if (text != "ISO-10303-21")
            return Refuse("it does not start with ISO-10303-21; (it starts with " + Quoted(text) + ")");
        _state = State::Header;
        return true;
    // Other statements pass unread, the word HEADER itself included; only ENDSEC leads on. Meeting
    // DATA or the end mark here means that ENDSEC was left out.
    case State::Header:
        if (text == "ENDSEC")
            _state = State::BetweenSections;
        else if (text == "DATA" || StartsWithWord(text, "END-ISO-10303-21"))
            return Refuse(where + "its HEADER section has no ENDSEC");
        return true;
    // A file may hold several DATA sections, since each ENDSEC returns here; their entities gather
    // in the same lists and share one numbering.
    case State::BetweenSections:
        if (text == "DATA" || StartsWithWord(text, "DATA(") || StartsWithWord(text, "DATA (")) {
            _state = State::Data;
            return true;
        }
        if (text == "END-ISO-10303-21") {
            // The end is accepted even when no DATA section came before; Finish refuses that case
            // because no entity was gathered.
            _state = State::End;
            return true;
        }
        if (text == "HEADER" || StartsWithWord(text, "ANCHOR") || StartsWithWord(text, "REFERENCE") ||
            StartsWithWord(text, "SIGNATURE")) {
            _state = State::Header; // sections of the newer editions, skipped to their ENDSEC
            return true;
        }
        return Refuse(where + Quoted(text) + " stands where a section should start");
    case State::Data:
        if (text == "ENDSEC") {
            _state = State::BetweenSections;
            return true;
        }
        return DataStatement(text);
    case State::End:
        return true; // what follows the end is not read
    }
    return true;
}

// Takes one "#number = TYPE(...)" statement apart. `_ids`, `_refsStart` and `_mayLoop` each grow
// by one entry here, so one index serves all three.
bool KOVStepTextCheck::DataStatement(const std::string& text) {
    const std::string where = "line " + std::to_string(_statementLine) + ": ";
    size_t at = 0;
    uint32_t id = 0;
    if (!ReadNumber(text, at, id))
        return Refuse(where + Quoted(text) + " is not an entity instance (#number = ...)");
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at >= text.size() || text[at] != '=')
        return Refuse(where + Quoted(text) + " is not an entity instance (#number = ...)");
    ++at;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at >= text.size() || !(std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '('))
        return Refuse(where + "entity #" + std::to_string(id) + " has no type: " + Quoted(text));
    _ids.push_back(id);
    // The references of all entities lie in one list, and an entity's run from its start to the
    // next one's. "#5=A(#1,#2)" and then "#6=B(#5)" give the references 1, 2, 5 and the starts 0,
    // 2; CheckReferences adds the closing 3.
    _refsStart.push_back(static_cast<uint32_t>(_refs.size()));
    _mayLoop.push_back(MayLoop(text, at) ? 1 : 0);
    static const std::string kDocumentFile = "DOCUMENT_FILE(";
    if (text.compare(at, kDocumentFile.size(), kDocumentFile) == 0) {
        // The file name is the text between the first two quotes after the type; without a second
        // quote nothing is recorded.
        const size_t open = text.find('\'', at);
        const size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
        if (close != std::string::npos)
            _externalFiles.push_back(text.substr(open + 1, close - open - 1));
    }
    // Quotes are followed so that a '#' in a string such as 'part #3' is not taken for a
    // reference.
    bool inString = false;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] == '\'')
            inString = !inString;
        uint32_t target = 0;
        if (!inString && text[i] == '#') {
            size_t next = i;
            if (!ReadNumber(text, next, target))
                return Refuse(where + "entity #" + std::to_string(id) +
                              " has a reference that is not a number");
            // Stored as an entity number, not an index, because the entity may be defined further
            // on in the file.
            _refs.push_back(target);
            // Steps back one because the loop's own increment follows: after "#12," the next
            // character looked at is the comma.
            i = next - 1;
        }
    }
    // Keeps the positions in `_refs` within the 32 bits in which `_refsStart` holds them.
    if (_refs.size() > UINT32_MAX - 1)
        return Refuse("more references than the check counts");
    return true;
}

// Every entity once, and no reference chain that returns to its start but among the data
// that may loop: a depth-first walk over the references, kept on a heap stack so that a deep
// chain cannot exhaust the thread's.
bool KOVStepTextCheck::CheckReferences() {
    const size_t n = _ids.size();
    std::vector<std::pair<uint32_t, uint32_t>> byId(n); // (number, index)
    for (size_t i = 0; i < n; ++i)
        byId[i] = {_ids[i], static_cast<uint32_t>(i)};
    // Sorting by number brings duplicates side by side and lets indexOf search by halves.
    std::sort(byId.begin(), byId.end());
    for (size_t i = 1; i < n; ++i)
        if (byId[i].first == byId[i - 1].first)
            return Refuse("entity #" + std::to_string(byId[i].first) + " is defined twice");
    auto indexOf = [&byId](uint32_t id) -> int64_t {
        // Index 0 is the least a pair can have, so the search lands on the entry with this number
        // if there is one.
        auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, 0u));
        return it != byId.end() && it->first == id ? static_cast<int64_t>(it->second) : -1;
    };
    // A closing entry, so that the last entity's references also end at `_refsStart[node + 1]`.
    _refsStart.push_back(static_cast<uint32_t>(_refs.size()));
    // kNew is not yet visited, kOpen is on the stack, kDone has had all its references followed.
    // Meeting a kOpen entity closes a loop; meeting a kDone one does not, so shared entities are
    // walked once.
    enum : uint8_t { kNew, kOpen, kDone };
    std::vector<uint8_t> state(n, kNew);
    std::vector<std::pair<uint32_t, uint32_t>> stack; // (index, next reference)
    for (size_t root = 0; root < n; ++root) {
        if (state[root] != kNew)
            continue;
        stack.push_back({static_cast<uint32_t>(root), _refsStart[root]});
        state[root] = kOpen;
        while (!stack.empty()) {
            // Both names refer into the stack's top entry. The push at the end of the loop may
            // move the stack's storage, so `next` is advanced before it and neither name is used
            // after it.
            auto& [node, next] = stack.back();
            if (next == _refsStart[node + 1]) {
                state[node] = kDone;
                stack.pop_back();
                continue;
            }
            const int64_t target = indexOf(_refs[next++]);
            if (target < 0 || state[target] == kDone)
                continue; // a reference to nothing is the reader's to report
            if (state[target] == kOpen && LoopMayStand(stack, static_cast<uint32_t>(target)))
                continue;
            // With #1 referring to #2 and #2 to #1, the walk opens #1, then #2, and finds #1 still
            // open: the message says that #2 refers back to #1. If both types may loop, the
            // reference is passed over instead.
            if (state[target] == kOpen)
                return Refuse("entity #" + std::to_string(_ids[node]) + " refers back to #" +
                              std::to_string(_ids[target]) +
                              ", which refers to it in turn: a loop of references the reader cannot follow");
            state[target] = kOpen;
            stack.push_back({static_cast<uint32_t>(target), _refsStart[target]});
        }
    }
    return true;
}

// The loop closed by a reference to `target` runs over the stack from `target` to its top.
bool KOVStepTextCheck::LoopMayStand(const std::vector<std::pair<uint32_t, uint32_t>>& stack,
                                    uint32_t target) const {
    // Each entity on the loop must be of a type that may loop, the target included, since its mark
    // is tested before the match. An entity that refers to itself is a loop of one.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!_mayLoop[it->first])
            return false;
        if (it->first == target)
            return true;
    }
    return false;
}

// The walk comes last because it needs the entities of the whole file. Text left after the last
// ';' was never a statement, so a cut-off end mark counts as missing.
bool KOVStepTextCheck::Finish() {
    if (!_reason.empty())
        return false;
    if (_state == State::Start)
        return Refuse("it is empty or does not start with ISO-10303-21;");
    if (_state != State::End) {
        const char* where = _state == State::Data ? "inside its DATA section" : "before its DATA section";
        return Refuse(std::string("it ends ") + where + ", without END-ISO-10303-21; (a truncated file?)");
    }
    if (_ids.empty())
        return Refuse("its DATA section holds no entity");
    return CheckReferences();
}

bool KOVIgesTextCheck::Refuse(const std::string& why) {
    if (_reason.empty())
        _reason = why;
    return false;
}

bool KOVIgesTextCheck::Feed(const char* data, size_t size) {
    if (!_reason.empty())
        return false;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!Record(_line))
                return false;
            _line.clear();
            continue;
        }
        if (c == '\r')
            continue;
        // A first record that runs on past its 80 columns: the file's records have no line
        // ends, and every 80 columns make one.
        if (_line.size() == 80 && (_fixedRecords || _number == 0)) {
            // Decided once, when an 81st character arrives before any record was taken; a line end
            // in that place is handled above and leaves the flag unset. The 80 columns held become
            // a record, and the current character starts the next one.
            _fixedRecords = true;
            if (!Record(_line))
                return false;
            _line.clear();
        }
        _line += c;
        // Reached only in files with line ends, where a later record may run past 80 columns; this
        // bounds what is held for it.
        if (_line.size() > 1024)
            return Refuse("record " + std::to_string(_number + 1) +
                          " is longer than an IGES record of 80 columns");
    }
    return true;
}

bool KOVIgesTextCheck::Record(const std::string& line) {
    // Blank records are counted too, so the number in a message is the record's place in the file.
    ++_number;
    const std::string where = "record " + std::to_string(_number) + ": ";
    if (Trimmed(line).empty())
        return true;
    // The section letter in column 73 is at index 72, so 73 characters are the least that can be
    // read.
    if (line.size() < 73)
        return Refuse(where + "shorter than the 73 columns of an IGES record (" + Quoted(line) + ")");
    const char letter = line[72];
    if (letter == 'B' || letter == 'C')
        return Refuse(std::string("it is in IGES's ") + (letter == 'B' ? "binary" : "compressed") +
                      " form, which is not read; save it as ASCII IGES");
    const char* sections = "SGDPT";
    const char* found = std::strchr(sections, letter);
    // strchr also finds the string's closing zero, so a zero byte in column 73 would pass as a
    // sixth section without the second test.
    if (!found || letter == 0)
        return Refuse(where + "column 73 holds " + Quoted(std::string(1, letter)) +
                      ", not a section letter (S, G, D, P, T)");
    const int section = static_cast<int>(found - sections);
    // The index in "SGDPT" gives the order: a letter may repeat or be skipped, as in S, S, G, D,
    // D, P, T, but not go back.
    if (section < _section)
        return Refuse(where + "a " + std::string(1, letter) + " record after the " +
                      std::string(1, sections[_section]) + " section");
    // Only a second T gets this far, since any other letter was refused above as going back.
    if (_section == 4)
        return Refuse(where + "a record after the terminate record");
    if (section == 2)
        ++_directoryLines;
    _section = section;
    return true;
}

bool KOVIgesTextCheck::Finish() {
    if (!_reason.empty())
        return false;
    // A last record without a line end is still held in `_line` and has to be checked before the
    // totals are.
    if (!_line.empty() && !Record(_line))
        return false;
    if (_section < 0)
        return Refuse("it holds no IGES record");
    if (_section != 4)
        return Refuse("it ends without its terminate (T) record (a truncated file?)");
    // An entity takes two directory records, so an odd count means that one is lost.
    if (_directoryLines == 0 || _directoryLines % 2 != 0)
        return Refuse("its directory section has " + std::to_string(_directoryLines) +
                      " records, not two per entity");
    return true;
}

bool KOVCheckStepText(const char* data, size_t size, std::string& reason) {
    KOVStepTextCheck check;
    // Finish runs only if Feed accepted the whole text.
    const bool ok = check.Feed(data, size) && check.Finish();
    reason = check.Reason();
    return ok;
}

bool KOVCheckIgesText(const char* data, size_t size, std::string& reason) {
    KOVIgesTextCheck check;
    const bool ok = check.Feed(data, size) && check.Finish();
    reason = check.Reason();
    return ok;
}
