// The checks a STEP or IGES text passes before OCCT's reader sees it: what they let through
// and what they refuse, with the reason naming the place.
#include "KOVStepTextCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const std::string kHeader =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('a','',(''),(''),'','','');\n"
    "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\n";
const std::string kEnd = "ENDSEC;\nEND-ISO-10303-21;\n";

// `data` has to end its own last line. Empty data still gives a complete file, with a DATA section
// that holds nothing, which is what NoEntities needs.
std::string Step(const std::string& data) {
    return kHeader + "DATA;\n" + data + kEnd;
}

// `name` becomes part of the gtest test name, so it must be unique and hold only letters, digits
// and underscores. `reason` is searched for as a substring and is not looked at when the text is
// accepted.
struct TextCase {
    const char* name;
    std::string text;
    bool accepted;
    const char* reason; // a part of the reason when refused
};

// gtest finds this by argument-dependent lookup; without it a failing case would be reported as a
// dump of the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// The whole text checked at once, then a byte at a time as a file may come in pieces: the
// same answer and the same reason, which names what was asked.
template <typename Check, typename Whole>
void ExpectAnswer(Whole whole, const std::string& text, bool accepted, const char* expectedReason) {
    std::string reason;
    EXPECT_EQ(whole(text.data(), text.size(), reason), accepted) << reason;
    if (!accepted) {
        EXPECT_NE(reason.find(expectedReason), std::string::npos) << reason;
    }
    // A fresh checker takes the same text in the smallest pieces. Once Feed returns false, the &&
    // keeps later bytes and Finish from reaching it, so Reason() still tells of the first refusal.
    Check check;
    bool fed = true;
    for (char byte : text)
        fed = fed && check.Feed(&byte, 1);
    EXPECT_EQ(fed && check.Finish(), accepted) << check.Reason();
    // Compared in full and for accepted texts too, whereas the expected reason above is only a
    // part of the sentence.
    EXPECT_EQ(check.Reason(), reason);
}

class StepTextCheck : public ::testing::TestWithParam<TextCase> {};

TEST_P(StepTextCheck, AcceptsOrRefusesWithItsReason) {
    const TextCase& c = GetParam();
    // Only the streaming checker's type is spelled out; the type of the whole-text function is
    // deduced from the argument.
    ExpectAnswer<KOVStepTextCheck>(KOVCheckStepText, c.text, c.accepted, c.reason);
}

// Entity i refers to i + 1, and the last one to #1 when closed or to #0, which nothing defines,
// when open. Chain(3, true) gives #1=A(#2), #2=A(#3), #3=A(#1); the open one ends in #3=A(#0).
// With 100000 entities, a check that recursed once per reference would go 100000 calls deep.
std::string Chain(int length, bool closed) {
    std::string data;
    for (int i = 1; i <= length; ++i)
        data += "#" + std::to_string(i) + "=A(#" +
                std::to_string(i < length ? i + 1
                               : closed   ? 1
                                          : 0) +
                ");\n";
    return data;
}

// Each case runs as a test of its own, named by the lambda at the end. Some cases are pairs that
// differ in one thing: LongChain and LongLoop only in where the last reference goes,
// LoopOfGroupAssignments and LoopThroughAShapeEntity only in the type of #3. A change to the loop
// rule should therefore be tried against both halves of a pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepTextCheck,
    ::testing::Values(
        TextCase{"Minimal", Step("#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=VERTEX_POINT('',#1);\n"), true, ""},
        TextCase{"SeparatorsInStringsAndComments",
                 Step("/* a comment; with #9 */#1=PRODUCT('a;b#2''c','',$,(#2));\n#2 = "
                      "APPLICATION_CONTEXT('x');\n"),
                 true, ""},
        TextCase{"ComplexEntity", Step("#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"), true,
                 ""},
        TextCase{"ReferenceToNothingIsTheReaders", Step("#1=VERTEX_POINT('',#77);\n"), true, ""},
        TextCase{"LongChain", Step(Chain(100000, false)), true, ""}, TextCase{"Empty", "", false, "empty"},
        TextCase{"NotStep", "solid cube\nfacet normal 0 0 1\n", false, "does not start with ISO-10303-21"},
        TextCase{"Truncated", kHeader + "DATA;\n#1=CARTESIAN_POINT('',(0.,0.", false, "truncated"},
        TextCase{"TruncatedAfterData", kHeader + "DATA;\n#1=A();\nENDSEC;\n", false, "truncated"},
        TextCase{"GarbageAfterHeader", kHeader + "DATA;\n\x89PNG\x0d\x0a garbage", false, "line 8"},
        TextCase{"NoEquals", Step("#1 CARTESIAN_POINT('',(0.,0.,0.));\n"), false, "not an entity instance"},
        TextCase{"NoType", Step("#1=;\n"), false, "has no type"},
        TextCase{"NumberTooLarge", Step("#99999999999=A();\n"), false, "not an entity instance"},
        TextCase{"DefinedTwice", Step("#1=A();\n#1=B();\n"), false, "#1 is defined twice"},
        TextCase{"NoEntities", Step(""), false, "holds no entity"},
        TextCase{"SelfReference", Step("#5=A(#5);\n"), false, "loop"},
        TextCase{"TwoEntityLoop", Step("#1=A(#2);\n#2=B(#1);\n"), false, "loop"},
        TextCase{"LongLoop", Step(Chain(100000, true)), false, "loop"},
        // Loops the schemas allow among data the reader never follows into shapes stand; a
        // loop that passes through one shape entity is refused.
        TextCase{"LoopOfGroupAssignments",
                 Step("#1=GROUP('g','');\n#2=APPLIED_GROUP_ASSIGNMENT(#1,(#3));\n"
                      "#3=APPLIED_GROUP_ASSIGNMENT(#1,(#2));\n"),
                 true, ""},
        TextCase{
            "LoopOfApprovalsAndPeople",
            Step(
                "#1=APPROVAL(#2,'a');\n#2=APPROVAL_STATUS('s');\n#3=APPROVAL_PERSON_ORGANIZATION(#4,#1,#5);\n"
                "#4=PERSON_AND_ORGANIZATION(#6,#7);\n#5=APPROVAL_ROLE('r');\n#6=PERSON('p','',$,$,$,$);\n"
                "#7=ORGANIZATION('o','',$);\n#8=APPROVAL_RELATIONSHIP('','',#1,#9);\n"
                "#9=APPROVAL_RELATIONSHIP('','',#8,#1);\n"),
            true, ""},
        TextCase{"LoopThroughAShapeEntity",
                 Step("#1=GROUP('g','');\n#2=APPLIED_GROUP_ASSIGNMENT(#1,(#3));\n#3=TRIMMED_CURVE('',#2);\n"),
                 false, "loop"},
        TextCase{"ComplexEntityInALoop",
                 Step("#1=APPLIED_GROUP_ASSIGNMENT(#2,());\n#2=(GROUP('g','')A(#1));\n"), false, "loop"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The external part files an assembly names are gathered for the folder rule.
TEST(StepTextCheckExternals, NamesTheDocumentFiles) {
    // Two document files around an entity of another type, which must not be gathered.
    const std::string text = Step("#1=DOCUMENT_FILE('part-a.stp','',$,#2,'',$);\n#2=DOCUMENT_TYPE('');\n"
                                  "#3=DOCUMENT_FILE('../b.stp','',$,#2,'',$);\n");
    KOVStepTextCheck check;
    ASSERT_TRUE(check.Feed(text.data(), text.size()) && check.Finish()) << check.Reason();
    // The vectors are compared in order, so names come back in the order of the text, and
    // "../b.stp" as it is written, with its step out of the folder still visible.
    EXPECT_EQ(check.ExternalFiles(), (std::vector<std::string>{"part-a.stp", "../b.stp"}));
}

// One 80-column record and its line end: text cut or padded to 72 columns, the section letter in
// column 73, the number right-aligned in the last seven. Number 12 is written as five spaces and
// "12". The number must have at most seven digits, since the padding is computed as 7 minus its
// length.
std::string IgesRecord(const std::string& text, char section, int number) {
    std::string record = text.substr(0, 72);
    record.resize(72, ' ');
    std::string count = std::to_string(number);
    return record + section + std::string(7 - count.size(), ' ') + count + "\n";
}

// The smallest file with one point: S, G, two D records for the entity, P and T. `terminate` false
// leaves out the T record, as in a file cut short. The counts written in the T record stay the
// same whatever `directory` is.
std::string Iges(bool terminate = true, int directory = 2) {
    std::string text = IgesRecord("a part", 'S', 1) + IgesRecord("1H,,1H;;", 'G', 1);
    for (int i = 1; i <= directory; ++i)
        text += IgesRecord("     116       1       0       0       0", 'D', i);
    text += IgesRecord("116,0.,0.,0.;", 'P', 1);
    if (terminate)
        text += IgesRecord("S      1G      1D      2P      1", 'T', 1);
    return text;
}

TEST(IgesTextCheck, AcceptsOrRefusesWithItsReason) {
    struct Case {
        std::string text;
        bool accepted;
        const char* reason;
    };
    std::string binary = Iges();
    // Index 72 is the section letter of the first record, so the S becomes a B and the rest of the
    // file stays as it was.
    binary[72] = 'B';
    std::string noLineEnds = Iges();
    // Leaves the 80-column records back to back with nothing between them, a form that has to be
    // accepted as well.
    noLineEnds.erase(std::remove(noLineEnds.begin(), noLineEnds.end(), '\n'), noLineEnds.end());
    std::string shortRecord = Iges();
    // A first line of five characters, where a record of 80 columns is due.
    shortRecord.insert(0, "short\n");
    const Case cases[] = {
        {Iges(), true, ""},
        {noLineEnds, true, ""},
        {Iges(false), false, "truncated"},
        {Iges(true, 3), false, "two per entity"},
        {binary, false, "binary"},
        {shortRecord, false, "record 1"},
        {IgesRecord("x", 'P', 1) + IgesRecord("x", 'S', 1), false, "a S record after the P section"},
        {"", false, "no IGES record"},
    };
    for (const Case& c : cases)
        ExpectAnswer<KOVIgesTextCheck>(KOVCheckIgesText, c.text, c.accepted, c.reason);
}

} // namespace
