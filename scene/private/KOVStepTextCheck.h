#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The check a STEP file (ISO 10303-21 text) passes before the OCCT reader sees it, fed in
// pieces as the file is read: the header line, DATA sections made of entity instances
// ("#12 = NAME(...);") and nothing else, the closing END-ISO-10303-21, no entity defined
// twice, and no chain of references through the shape data that comes back to where it
// started (the reader follows those recursively and would never return). The exchange
// structure and the schemas allow loops elsewhere: among people, organisations, approvals,
// dates, groups and the like, which the reader never follows into shapes, a loop is let
// through. A file of garbage after a valid header is refused at its first bad statement,
// without reading on.
class KOVStepTextCheck {
public:
    // False once the text is refused; Reason() then says why and where.
    bool Feed(const char* data, size_t size);
    // After the last piece: false when the text is refused or ends before it is whole.
    bool Finish();
    const std::string& Reason() const { return _reason; }
    size_t EntityCount() const { return _ids.size(); }
    // The files the text names as external parts (DOCUMENT_FILE), as written.
    const std::vector<std::string>& ExternalFiles() const { return _externalFiles; }

private:
    enum class State { Start, Header, BetweenSections, Data, End };
    bool Statement(const std::string& text);
    bool DataStatement(const std::string& text);
    bool Refuse(const std::string& why);
    bool PlausibleEntity() const;
    bool CheckReferences();
    bool LoopMayStand(const std::vector<std::pair<uint32_t, uint32_t>>& stack, uint32_t target) const;

    State _state = State::Start;
    std::string _statement; // the statement being read, comments left out
    bool _inString = false, _inComment = false;
    char _previous = 0;
    size_t _line = 1, _statementLine = 1;
    std::string _reason;
    std::vector<uint32_t> _ids;       // each entity's number, in the order defined
    std::vector<uint32_t> _refsStart; // where each entity's references start in _refs
    std::vector<uint32_t> _refs;      // the numbers referred to
    std::vector<uint8_t> _mayLoop;    // 1: an entity of the data that may refer round in a loop
    std::vector<std::string> _externalFiles;
};

// The check an IGES file passes first, fed the same way: records of 80 columns (72 or more
// kept) whose section letter (column 73) runs S, G, D, P, T in that order, ending with the
// terminate record; the binary and compressed forms are refused by name.
class KOVIgesTextCheck {
public:
    bool Feed(const char* data, size_t size);
    bool Finish();
    const std::string& Reason() const { return _reason; }

private:
    bool Record(const std::string& line);
    bool Refuse(const std::string& why);

    std::string _line;
    bool _fixedRecords = false; // records of 80 columns without line ends
    size_t _number = 0;
    int _section = -1; // index in "SGDPT" of the last record's section
    size_t _directoryLines = 0;
    std::string _reason;
};

// Whole texts, for tests and the fuzzer.
bool KOVCheckStepText(const char* data, size_t size, std::string& reason);
bool KOVCheckIgesText(const char* data, size_t size, std::string& reason);
